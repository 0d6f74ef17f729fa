#include "fileloading.h"

#include "addressreading.h"
#include "checklistmodel.h"
#include "listcommands.h"
#include "textencoding.h"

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

LoadThenExtract::LoadThenExtract(const QString &path, qsizetype maxLines, qsizetype maxTokens)
    : m_reader(path), m_maxLines(maxLines), m_maxTokens(maxTokens)
{
    if (m_reader.readsInOnePass()) {
        try {
            m_addresses = readAddresses(m_reader, TextFile::defaultTuning(), maxLines, maxTokens);
            m_onePass = true;
            return;
        } catch (const std::bad_alloc &) {
            // The load and the extraction one after the other, as they fail there.
        }
    }
    m_lines = m_reader.lines(TextFile::defaultTuning(), maxLines);
}

void LoadThenExtract::showLines(CheckListModel &list)
{
    // After one pass the file is read again; it is still open, so it is the same file.
    if (!m_lines)
        m_lines = m_reader.lines(TextFile::defaultTuning(), m_maxLines);
    list.assign(std::move(*m_lines));
    m_lines.reset();
    list.setEncoding(m_reader.encoding());
}

int LoadThenExtract::showAddresses(CheckListModel &list)
{
    if (!m_onePass) {
        showLines(list);
        return replaceByAddresses(list, m_maxTokens);
    }
    if (!m_addresses) {
        showLines(list);
        EntryList::refuse();
    }
    list.assign(std::move(*m_addresses));
    m_addresses.reset();
    list.setEncoding(TextEncoding::ansi());
    return list.rowCount();
}
