#include "fileloading.h"

#include "checklistmodel.h"
#include "textfile.h"

#include <QFileInfo>

bool FileExists(const QString &path)
{
    // QFileInfo follows links, and isFile() holds for regular files only.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void loadTextFile(CheckListModel &list, const QString &path)
{
    TextFile::Content content = TextFile::load(path);
    list.assign(std::move(content.lines));
    list.setEncoding(content.encoding);
}
