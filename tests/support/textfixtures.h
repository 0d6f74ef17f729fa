// Small helpers for tests of the text layer: files of given bytes, and lists as string lists.
#pragma once

#include "entrylist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

[[nodiscard]] QStringList toStringList(const EntryList &entries);
[[nodiscard]] EntryList toEntryList(const QStringList &texts);
// Writes the bytes as the whole file; fails the running test when it cannot.
void writeBytes(const QString &path, const QByteArray &bytes);
[[nodiscard]] QByteArray readBytes(const QString &path);
