// The real dialogs: Qt's message boxes and file dialog.
#pragma once

#include "dialogs.h"

// Dialogs::instance() builds one of these as a function-local static when no other Dialogs is
// installed.
class QtDialogs : public Dialogs
{
public:
    void showError(QWidget *parent, const QString &caption, const QString &text) override;
    void showMessage(QWidget *parent, const QString &caption, const QString &text) override;
    void showStyleError(const QString &text) override;
    // Runs Qt's non-native save dialog, without overwrite confirmation or name filters; nothing
    // when it is cancelled or no file is selected.
    [[nodiscard]] std::optional<QString> askSaveFileName(QWidget *parent, const QString &title,
                                                         const QString &proposedName,
                                                         const QString &defaultExtension) override;
};
