/*
 * Loads a named style sheet from a folder of .qss files and applies it to the whole application.
 * Files are scanned in name order, and the first one whose base name matches with case ignored and
 * that opens is used. When none matches, the style error is shown and the current sheet stays as
 * it is.
 */
#include "styles.h"

#include "dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

Styles::Styles(QString folder) : m_folder(std::move(folder)) {}

std::optional<QString> Styles::findStyleSheet(const QString &name) const
{
    const QDir folder(m_folder);
    const QStringList files = folder.entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // Only the last suffix is dropped, so "dark.blue.qss" matches the name "dark.blue".
        if (QFileInfo(file).completeBaseName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QFile sheet(folder.filePath(file));
        // A matching file that won't open is skipped, so a later match in name order can still be
        // used.
        if (sheet.open(QIODevice::ReadOnly))
            return QString::fromUtf8(sheet.readAll());
    }
    return std::nullopt;
}

bool Styles::trySetStyle(const QString &name) const
{
    const std::optional<QString> sheet = findStyleSheet(name);
    if (!sheet) {
        Dialogs::instance().showStyleError(QStringLiteral("Style '%1' non trouvé").arg(name));
        return false;
    }
    qApp->setStyleSheet(*sheet);
    return true;
}
