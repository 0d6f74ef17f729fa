/*
 * Records each Dialogs call as a Call, in order, and shows nothing; the object is the installed
 * Dialogs from construction until destruction.
 */
#include "fakedialogs.h"

FakeDialogs::FakeDialogs()
{
    Dialogs::install(this);
}

FakeDialogs::~FakeDialogs()
{
    // Installs nullptr rather than any instance that was installed before, so after two nested
    // fakes none is installed.
    Dialogs::install(nullptr);
}

void FakeDialogs::showError(QWidget *parent, const QString &caption, const QString &text)
{
    m_calls.append({Kind::Error, parent, caption, text, {}, {}});
}

void FakeDialogs::showMessage(QWidget *parent, const QString &caption, const QString &text)
{
    m_calls.append({Kind::Message, parent, caption, text, {}, {}});
}

void FakeDialogs::showStyleError(const QString &text)
{
    // A style error carries no parent, and its caption is always "Erreur".
    m_calls.append({Kind::StyleError, nullptr, QStringLiteral("Erreur"), text, {}, {}});
}

std::optional<QString> FakeDialogs::askSaveFileName(QWidget *parent, const QString &title,
                                                    const QString &proposedName,
                                                    const QString &defaultExtension)
{
    m_calls.append({Kind::SaveFileName, parent, title, {}, proposedName, defaultExtension});
    // Gives the answer preset by setSaveFileName; with none set this is nullopt, which stands for
    // a cancel.
    return m_saveFileName;
}

QList<FakeDialogs::Call> FakeDialogs::calls(Kind kind) const
{
    // A filtered copy that keeps the recorded order.
    QList<Call> matching;
    for (const Call &call : m_calls) {
        if (call.kind == kind)
            matching.append(call);
    }
    return matching;
}
