// A drag source for the end-to-end tests, as a file manager or a text editor is one: a small
// window titled "Source" that, pressed with the left button, starts a drag of the files named on
// its command line (or of a text) offering the actions asked for, then writes the action the drop
// target took ("copy", "move", "link" or "none") on its standard output. It deletes nothing,
// whatever it is told, and runs until it is terminated (two minutes at most).
//
// Usage: parvane_dragsource ACTIONS FILE...       ACTIONS: "copy", "move", "link" joined by ","
//        parvane_dragsource ACTIONS --text TEXT
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class Source : public QWidget
{
public:
    Source(Qt::DropActions actions, QList<QUrl> urls, QString text)
        : m_actions(actions), m_urls(std::move(urls)), m_text(std::move(text))
    {
        setWindowTitle(QStringLiteral("Source"));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        if (m_urls.isEmpty())
            data->setText(m_text);
        else
            data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction taken = drag->exec(m_actions, Qt::CopyAction);
        const char *name = taken == Qt::CopyAction   ? "copy"
                           : taken == Qt::MoveAction ? "move"
                           : taken == Qt::LinkAction ? "link"
                                                     : "none";
        // The target fetches the files' names from the source after the drop: the source goes on
        // serving them, as a file manager does, until it is told to end.
        QTextStream(stdout) << name << Qt::endl;
    }

private:
    Qt::DropActions m_actions;
    QList<QUrl> m_urls;
    QString m_text;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    Qt::DropActions actions;
    for (const QString &action : arguments[1].split(QLatin1Char(','))) {
        if (action == QLatin1String("copy"))
            actions |= Qt::CopyAction;
        else if (action == QLatin1String("move"))
            actions |= Qt::MoveAction;
        else if (action == QLatin1String("link"))
            actions |= Qt::LinkAction;
        else
            return 2;
    }
    QList<QUrl> urls;
    QString text;
    if (arguments[2] == QLatin1String("--text")) {
        text = arguments.value(3);
    } else {
        for (const QString &file : arguments.mid(2))
            urls.append(QUrl::fromLocalFile(file));
    }

    Source source(actions, urls, text);
    source.setGeometry(0, 0, 120, 120);
    source.show();
    // A test that never comes leaves no process behind.
    QTimer::singleShot(120000, &application, [] { QCoreApplication::exit(3); });
    return application.exec();
}
