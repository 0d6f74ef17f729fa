/*
 * Converts between EntryList and QStringList, and writes and reads whole files for tests.
 * NumberedFiles numbers each new file within its own temporary folder.
 */
#include "textfixtures.h"

#include <QFile>
#include <QTest>

QStringList toStringList(const EntryList &entries)
{
    QStringList texts;
    texts.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        texts.append(entries.at(i).toString());
    return texts;
}

EntryList toEntryList(const QStringList &texts)
{
    EntryList entries;
    for (const QString &text : texts)
        entries.append(text);
    return entries;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too. qFail records the failure, but the caller carries on.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write %1").arg(path)), __FILE__, __LINE__);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

QString NumberedFiles::fileWith(const QByteArray &bytes)
{
    // The count is incremented first, so the files are named f1.txt, f2.txt, and so on.
    const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(++m_count));
    writeBytes(path, bytes);
    return path;
}
