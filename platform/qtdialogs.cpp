/*
 * Wraps Qt message boxes and a save-file dialog in modal calls that return only after the user
 * closes them.
 */
#include "qtdialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

void QtDialogs::showError(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::showMessage(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::showStyleError(const QString &text)
{
    // Has no parent and uses a single French close button with the accept role.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur"), text);
    box.addButton(QStringLiteral("&Fermer"), QMessageBox::AcceptRole);
    box.exec();
}

std::optional<QString> QtDialogs::askSaveFileName(QWidget *parent, const QString &title,
                                                  const QString &proposedName, const QString &defaultExtension)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks no overwrite question, so confirming any overwrite is left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.selectFile(proposedName);
    // Returns nothing when the dialog is cancelled or when it gives back no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
