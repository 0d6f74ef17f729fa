// Every modal box and the save dialog go through this seam, so that tests never wait for a person.
// The boxes show their texts as they stand, never as markup.
#pragma once

#include <optional>
#include <QString>

class QWidget;

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The error box: error icon, one OK button.
    virtual void showError(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A plain message: no icon, one OK button, centred on the screen.
    virtual void showMessage(QWidget *parent, const QString &caption, const QString &text) = 0;
    // The style error: caption "Erreur", one button "&Fermer".
    virtual void showStyleError(const QString &text) = 0;
    // The save dialog; nothing when the user cancels.
    [[nodiscard]] virtual std::optional<QString> askSaveFileName(QWidget *parent, const QString &title,
                                                                 const QString &proposedName,
                                                                 const QString &defaultExtension) = 0;

    // The instance in use; the real Qt dialogs unless a test installed another.
    [[nodiscard]] static Dialogs &instance();
    static void install(Dialogs *dialogs);
};
