// Loaded into the program under test by the end-to-end tests (LD_PRELOAD), so that a test can read
// what a real window showed. It only watches; it changes nothing. Each record is complete before
// its window is mapped.
//
// PARVANE_E2E_BOX_LOG names the file for the message boxes. Record: the icon ("critical", "none"
// or "other"), the title and the text as the box shows it (markup shows as its plain text), each
// in UTF-8 and followed by a NUL.
//
// PARVANE_E2E_WINDOW_LOG names the file for every window shown (the main window, menus, dialogs,
// boxes), one JSON object a line: its class, object name and title; for every widget in it its
// class, object name, parent's object name, the font it is drawn with as the font system
// resolved it (family and pixel size) and its text as shown; the texts of a menu's items and the
// entries of every combo box. Besides those, a line each time a list's scroll bar shows or hides:
// {"scrollBar": "horizontal" or "vertical", "list": the list's object name, "shown": true or false}.
#include "labeltext.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

namespace {

QByteArray boxRecord(const QMessageBox &box)
{
    const QByteArray icon = box.icon() == QMessageBox::Critical ? "critical"
                            : box.icon() == QMessageBox::NoIcon ? "none"
                                                                : "other";
    const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QString text = label ? shownText(*label) : box.text();
    return icon + '\0' + box.windowTitle().toUtf8() + '\0' + text.toUtf8() + '\0';
}

QJsonObject describeWidget(const QWidget &widget)
{
    const QFontInfo font(widget.font());
    QJsonObject description{
        {QStringLiteral("class"), QString::fromLatin1(widget.metaObject()->className())},
        {QStringLiteral("name"), widget.objectName()},
        {QStringLiteral("parent"), widget.parent() ? widget.parent()->objectName() : QString()},
        {QStringLiteral("family"), font.family()},
        {QStringLiteral("pixelSize"), font.pixelSize()},
    };
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        description.insert(QStringLiteral("text"), shownText(*label));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        description.insert(QStringLiteral("text"), button->text());
    else if (const auto *edit = qobject_cast<const QLineEdit *>(&widget))
        description.insert(QStringLiteral("text"), edit->text());
    if (const auto *combo = qobject_cast<const QComboBox *>(&widget)) {
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        description.insert(QStringLiteral("items"), items);
    }
    return description;
}

QJsonObject describeWindow(const QWidget &window)
{
    QJsonObject description{
        {QStringLiteral("class"), QString::fromLatin1(window.metaObject()->className())},
        {QStringLiteral("name"), window.objectName()},
        {QStringLiteral("title"), window.windowTitle()},
    };
    QJsonArray widgets;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isWindow())
            widgets.append(describeWidget(*widget));
    }
    description.insert(QStringLiteral("widgets"), widgets);
    if (const auto *menu = qobject_cast<const QMenu *>(&window)) {
        QJsonArray items;
        for (const QAction *action : menu->actions())
            items.append(action->text());
        description.insert(QStringLiteral("items"), items);
    }
    return description;
}

class Watcher : public QObject
{
public:
    Watcher(QObject *parent, QString boxLog, QString windowLog)
        : QObject(parent), m_boxLog(std::move(boxLog)), m_windowLog(std::move(windowLog))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<const QWidget *>(watched);
        // A scroll area shows and hides the container that holds each of its scroll bars.
        const QString name = widget->objectName();
        if (name == QLatin1String("qt_scrollarea_hcontainer") ||
            name == QLatin1String("qt_scrollarea_vcontainer")) {
            const QJsonObject record{
                {QStringLiteral("scrollBar"), name == QLatin1String("qt_scrollarea_hcontainer")
                                                  ? QStringLiteral("horizontal")
                                                  : QStringLiteral("vertical")},
                {QStringLiteral("list"), widget->parent() ? widget->parent()->objectName() : QString()},
                {QStringLiteral("shown"), event->type() == QEvent::Show},
            };
            append(m_windowLog, QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
            return false;
        }
        // A window's children are shown before the window itself is.
        if (event->type() != QEvent::Show)
            return false;
        if (const auto *box = qobject_cast<const QMessageBox *>(widget))
            append(m_boxLog, boxRecord(*box));
        if (widget->isWindow())
            append(m_windowLog, QJsonDocument(describeWindow(*widget)).toJson(QJsonDocument::Compact) + '\n');
        return false;
    }

private:
    static void append(const QString &path, const QByteArray &record)
    {
        QFile log(path);
        if (!path.isEmpty() && log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(record);
    }

    QString m_boxLog;
    QString m_windowLog;
};

void installWatcher()
{
    const QString boxLog = QFile::decodeName(qgetenv("PARVANE_E2E_BOX_LOG"));
    const QString windowLog = QFile::decodeName(qgetenv("PARVANE_E2E_WINDOW_LOG"));
    if (!boxLog.isEmpty() || !windowLog.isEmpty())
        QCoreApplication::instance()->installEventFilter(
            new Watcher(QCoreApplication::instance(), boxLog, windowLog));
}

} // namespace

// Runs as the application object is built, before the program's own code uses it.
Q_COREAPP_STARTUP_FUNCTION(installWatcher)
