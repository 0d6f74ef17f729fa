/*
 * Derives the title once from the executable's path and keeps it in a static that every later call
 * returns.
 */
#include "applicationtitle.h"

#include "executableinfo.h"

QString titleFromExecutablePath(const QString &path)
{
    // With no separator, -1 + 1 starts at 0.
    const qsizetype folderEnd =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString title = path.mid(folderEnd + 1);
    const qsizetype dot = title.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
    return title.left(1) + title.mid(1).toLower();
}

const QString &applicationTitle()
{
    static const QString title = titleFromExecutablePath(ExecutableInfo::path());
    return title;
}
