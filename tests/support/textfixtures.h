// Small helpers for tests of the text layer: files of given bytes, and lists as string lists.
#pragma once

#include "entrylist.h"
#include "parallelfor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The calling thread alone, whatever the size.
inline constexpr ParallelTuning kSerialTuning{std::size_t(-1), 1, 1};

[[nodiscard]] QStringList toStringList(const EntryList &entries);
[[nodiscard]] EntryList toEntryList(const QStringList &texts);
// Writes the bytes as the whole file; fails the running test when it cannot.
void writeBytes(const QString &path, const QByteArray &bytes);
[[nodiscard]] QByteArray readBytes(const QString &path);

// Files of given bytes, each under a new name in a folder removed with this object.
class NumberedFiles
{
public:
    [[nodiscard]] bool isValid() const { return m_dir.isValid(); }
    [[nodiscard]] const QTemporaryDir &dir() const { return m_dir; }
    [[nodiscard]] QString fileWith(const QByteArray &bytes);

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};
