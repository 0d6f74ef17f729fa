/*
 * Sets up each window test. The constructor points the executable path into a temporary folder
 * before any window exists, so the settings the window reads or writes land in settingsPath().
 * start() builds the window, and the destructor destroys it before restoring the path. The other
 * methods reach into the built window by object name: the status panels, the check list, and a
 * simulated file drop. Apart from settingsPath(), filePath() and componentNames(), each of them
 * needs a window built by start() first.
 */
#include "formfixture.h"

#include "checklistbox.h"
#include "checklistmodel.h"
#include "components.h"
#include "executableinfo.h"
#include "textfixtures.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>

namespace {
// The stand-in executable's name: the settings file is Parvane.INI, its section [Parvane].
const QString kExecutableName = QStringLiteral("Parvane");
} // namespace

FormFixture::FormFixture(Start start)
{
    // The override has to come before start(), because the window is built under it.
    ExecutableInfo::overridePath(m_dir.filePath(kExecutableName));
    if (start == Start::Now)
        this->start();
}

FormFixture::~FormFixture()
{
    // The window is destroyed first, while the path override is still in effect.
    m_form.reset();
    ExecutableInfo::overridePath(std::nullopt);
}

void FormFixture::start(const QString &firstArgument)
{
    // The old window is destroyed before the new one is built, so two windows never exist at once.
    // Without the reset, make_unique would build the new window while the old one was still alive.
    m_form.reset();
    m_form = std::make_unique<TForm1>(firstArgument);
}

bool FormFixture::showActive()
{
    m_form->show();
    m_form->activateWindow();
    return QTest::qWaitForWindowActive(m_form.get());
}

QString FormFixture::settingsPath() const
{
    return m_dir.filePath(kExecutableName + QStringLiteral(".INI"));
}

QString FormFixture::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

QList<QLabel *> FormFixture::statusPanels()
{
    return component<QStatusBar>("StatusBar1")->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList FormFixture::panelTexts()
{
    QStringList texts;
    for (const QLabel *panel : statusPanels())
        texts.append(panel->text());
    return texts;
}

CheckListBox &FormFixture::list()
{
    return *component<CheckListBox>("JvCheckListBox1");
}

QStringList FormFixture::entries()
{
    return toStringList(list().listModel()->entries());
}

void FormFixture::dropFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    QMimeData data;
    data.setUrls(urls);
    const QPoint point = m_form->rect().center();
    // sendEvent delivers each event synchronously, so the mime data on the stack outlives both
    // events. The enter event goes first, as in a real drag.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
}

QStringList FormFixture::componentNames(const QObject *form)
{
    QStringList names;
    for (const QObject *component : ownedComponents(form)) {
        const QString name = component->objectName();
        // Skips unnamed objects and Qt's own helpers, whose names begin with "qt_".
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            names.append(name);
    }
    return names;
}
