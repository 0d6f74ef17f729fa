#include "qtdialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

// A message box whose frame stands in the middle of the screen its parent window is on, rather
// than over that window; it stays modal to the window and above it.
class ScreenCentredBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // gives the box its size
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QScreen *screen = owner ? owner->screen() : this->screen();
        if (!screen)
            return;
        // The box's frame is not known before it is shown: the owner's is the best guess, as
        // the window manager frames both alike.
        const QMargins frame =
            owner && owner->windowHandle() ? owner->windowHandle()->frameMargins() : QMargins();
        const QSize outer = size().grownBy(frame);
        const QRect area = screen->availableGeometry();
        const QPoint frameCorner(area.x() + (area.width() - outer.width()) / 2,
                                 area.y() + (area.height() - outer.height()) / 2);
        // The inner area is placed, not the frame: where a position means the frame's corner
        // differs from one window system to the next before a window is framed.
        setGeometry(QRect(frameCorner + QPoint(frame.left(), frame.top()), size()));
    }
};

// Texts come from files, paths and entries: markup in them is shown as it stands.
void showPlainBox(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void QtDialogs::showError(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    showPlainBox(box);
}

void QtDialogs::showMessage(QWidget *parent, const QString &caption, const QString &text)
{
    ScreenCentredBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    showPlainBox(box);
}

void QtDialogs::showStyleError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur"), text);
    box.addButton(QStringLiteral("&Fermer"), QMessageBox::AcceptRole);
    showPlainBox(box);
}

std::optional<QString> QtDialogs::askSaveFileName(QWidget *parent, const QString &title,
                                                  const QString &proposedName,
                                                  const QString &defaultExtension)
{
    QFileDialog dialog(parent, title);
    // Qt's own dialog, whose words are Qt's French ones; a desktop's dialog would speak the
    // desktop's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // No file type is listed: Qt would otherwise offer "All Files (*)".
    dialog.setNameFilters({});
    dialog.setDefaultSuffix(defaultExtension);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
