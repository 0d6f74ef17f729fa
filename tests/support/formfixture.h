// What the window's tests share: the fake dialogs installed and a main window built under them,
// which showActive() shows and activates on the offscreen platform.
#pragma once

#include "fakedialogs.h"
#include "Unit1.h"

#include <memory>
#include <QList>
#include <QStringList>

class QLabel;

class FormFixture
{
public:
    FormFixture();
    ~FormFixture();

    [[nodiscard]] TForm1 &form() { return *m_form; }
    [[nodiscard]] FakeDialogs &dialogs() { return m_dialogs; }
    // Shows the window and waits until it is active; false when it never became so.
    [[nodiscard]] bool showActive();

    // The form's component of that name and type, or null.
    template <typename T> [[nodiscard]] T *component(const char *name)
    {
        return m_form->findChild<T *>(QLatin1String(name));
    }

    // The four panels of StatusBar1, from left to right.
    [[nodiscard]] QList<QLabel *> statusPanels();

    // The names of the components the form owns, in order; Qt's unnamed and "qt_" internals left out.
    [[nodiscard]] static QStringList componentNames(const QObject *form);

private:
    FakeDialogs m_dialogs; // installed before the form is built, removed after it is gone
    std::unique_ptr<TForm1> m_form;
};
