#include "fuzzsupport.h"

#include "textencoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

void fuzzFail(const char *file, int line, const char *property, const QString &detail)
{
    std::fprintf(stderr, "\n==== property broken at %s:%d\n     %s\n%s\n", file, line, property,
                 detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QString describe(QStringView text)
{
    QString shown;
    shown.reserve(text.size() + 2);
    shown += u'"';
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    shown += u'"';
    return shown;
}

QString describe(const QStringList &texts)
{
    QStringList shown;
    for (const QString &text : texts)
        shown += describe(text);
    return QStringLiteral("%1 [%2]").arg(texts.size()).arg(shown.join(QStringLiteral(", ")));
}

QString describe(const QByteArray &bytes)
{
    return QStringLiteral("%1 bytes: %2").arg(bytes.size()).arg(QString::fromLatin1(bytes.toHex(' ')));
}

QString describe(std::optional<std::int32_t> value)
{
    return value ? QString::number(*value) : QStringLiteral("(none)");
}

QString textFromUtf16LE(const std::uint8_t *data, std::size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

QStringList piecesBetween(QStringView text, QStringView ends)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || ends.contains(text[i])) {
            pieces.append(text.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    return pieces;
}

QString fuzzFilePath(const QString &name)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/parvane-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzzFail(__FILE__, __LINE__, "a temporary folder can be made", dir.errorString());
    return dir.filePath(name);
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzzFail(__FILE__, __LINE__, "the fuzz file can be written", file.errorString());
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fuzzFail(__FILE__, __LINE__, "the fuzz file can be read", file.errorString());
    return file.readAll();
}

ParallelTuning smallPiecesTuning(std::size_t pieceSize)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->maxThreadCount() < 4)
        pool->setMaxThreadCount(4);
    return ParallelTuning{1, pieceSize, 0};
}

void useAnsiCodeSet(const char *codeSet)
{
    static QByteArray current;
    if (current != codeSet) {
        TextEncoding::setAnsiCodeSetForTests(codeSet);
        current = codeSet;
    }
}
