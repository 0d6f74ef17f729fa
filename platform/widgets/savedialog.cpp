/*
 * Passes the kept title, proposed name and extension to the Dialogs seam, and on confirmation
 * replaces the proposed name with the chosen path.
 */
#include "savedialog.h"

#include "dialogs.h"

SaveDialog::SaveDialog(QObject *parent) : QObject(parent) {}

bool SaveDialog::execute(QWidget *parent)
{
    const std::optional<QString> chosen =
        Dialogs::instance().askSaveFileName(parent, m_title, m_fileName, m_defaultExt);
    if (!chosen)
        return false;
    m_fileName = *chosen;
    return true;
}
