// Loaded into the program under test by the end-to-end tests (LD_PRELOAD): writes the icon, title
// and text of every message box the program shows to the file that PARVANE_E2E_BOX_LOG names, so
// that a test can read what a real window showed. It only watches; it changes nothing.
//
// Record: the icon ("critical", "none" or "other"), the title and the text, each in UTF-8 and
// followed by a NUL. A record is complete before the box is mapped.
#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace {

class BoxWatcher : public QObject
{
public:
    BoxWatcher(QObject *parent, QString logPath) : QObject(parent), m_logPath(std::move(logPath)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (const auto *box = qobject_cast<const QMessageBox *>(watched))
                append(*box);
        }
        return false;
    }

private:
    void append(const QMessageBox &box) const
    {
        const QByteArray icon = box.icon() == QMessageBox::Critical ? "critical"
                                : box.icon() == QMessageBox::NoIcon ? "none"
                                                                    : "other";
        QFile log(m_logPath);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        log.write(icon + '\0' + box.windowTitle().toUtf8() + '\0' + box.text().toUtf8() + '\0');
    }

    QString m_logPath;
};

void installBoxWatcher()
{
    const QByteArray logPath = qgetenv("PARVANE_E2E_BOX_LOG");
    if (!logPath.isEmpty())
        QCoreApplication::instance()->installEventFilter(
            new BoxWatcher(QCoreApplication::instance(), QFile::decodeName(logPath)));
}

} // namespace

// Runs as the application object is built, before the program's own code uses it.
Q_COREAPP_STARTUP_FUNCTION(installBoxWatcher)
