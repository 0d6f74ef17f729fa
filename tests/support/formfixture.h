// What the window's tests share: the fake dialogs installed, a settings file of its own in a
// temporary folder, and a main window built under them, which showActive() shows and activates on
// the offscreen platform.
#pragma once

#include "fakedialogs.h"
#include "Unit1.h"

#include <memory>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

class CheckListBox;
class QLabel;

class FormFixture
{
public:
    enum class Start
    {
        Now,  // the window is built at once, as a start without argument
        Later // start() builds it, once the test has prepared the settings and files
    };

    // The running executable stands in the temporary folder, so that the window reads and writes
    // settingsPath() there and never a settings file beside a real executable.
    explicit FormFixture(Start start = Start::Now);
    ~FormFixture();
    FormFixture(const FormFixture &) = delete;
    FormFixture &operator=(const FormFixture &) = delete;

    // Builds the window as a start of the program with this first command-line argument (empty:
    // none); a window built before is destroyed first, without being closed.
    void start(const QString &firstArgument = QString());

    [[nodiscard]] TForm1 &form() { return *m_form; }
    [[nodiscard]] FakeDialogs &dialogs() { return m_dialogs; }
    // Shows the window and waits until it is active; false when it never became so.
    [[nodiscard]] bool showActive();

    // The settings file the window uses, and a path in the same temporary folder.
    [[nodiscard]] QString settingsPath() const;
    [[nodiscard]] QString filePath(const QString &name) const;

    // The form's component of that name and type, or null.
    template <typename T> [[nodiscard]] T *component(const char *name)
    {
        return m_form->findChild<T *>(QLatin1String(name));
    }

    // The four panels of StatusBar1, from left to right.
    [[nodiscard]] QList<QLabel *> statusPanels();
    // The texts of the four panels.
    [[nodiscard]] QStringList panelTexts();

    // The check list JvCheckListBox1, and its entries' texts in list order.
    [[nodiscard]] CheckListBox &list();
    [[nodiscard]] QStringList entries();

    // Drops the files on the window as a file manager does: a drag that enters it, then the drop.
    void dropFiles(const QStringList &paths);

    // The names of the components the form owns, in order; Qt's unnamed and "qt_" internals left out.
    [[nodiscard]] static QStringList componentNames(const QObject *form);

private:
    FakeDialogs m_dialogs; // installed before the form is built, removed after it is gone
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;
};
