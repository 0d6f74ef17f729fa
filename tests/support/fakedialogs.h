// A Dialogs for tests: records every call, never blocks, and answers the save dialog with a
// preset name. It is the installed instance for as long as it lives.
#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>

class FakeDialogs : public Dialogs
{
public:
    enum class Kind
    {
        Error,
        Message,
        StyleError,
        SaveFileName
    };

    struct Call
    {
        Kind kind;
        QWidget *parent;
        QString caption; // the caption, or the save dialog's title
        QString text;
        QString proposedName;
        QString defaultExtension;
    };

    FakeDialogs();
    ~FakeDialogs() override;
    FakeDialogs(const FakeDialogs &) = delete;
    FakeDialogs &operator=(const FakeDialogs &) = delete;

    void showError(QWidget *parent, const QString &caption, const QString &text) override;
    void showMessage(QWidget *parent, const QString &caption, const QString &text) override;
    void showStyleError(const QString &text) override;
    [[nodiscard]] std::optional<QString> askSaveFileName(QWidget *parent, const QString &title,
                                                         const QString &proposedName,
                                                         const QString &defaultExtension) override;

    // What every later save dialog answers; nothing stands for a cancel (the default).
    void setSaveFileName(std::optional<QString> fileName) { m_saveFileName = std::move(fileName); }

    [[nodiscard]] const QList<Call> &calls() const { return m_calls; }
    [[nodiscard]] QList<Call> calls(Kind kind) const;
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
    std::optional<QString> m_saveFileName;
};
