/*
 * Shared helpers for the fuzz targets. A broken property prints its place and both sides and then
 * aborts, and the describe overloads render those sides. Fuzz bytes become QString text in two
 * ways, and text can be cut into pieces. Files go to one temporary folder made on first use.
 * smallPiecesTuning raises the global pool's thread cap, and useAnsiCodeSet switches the code set
 * only on a change; apart from that pool, the folder and the last code set name are the only state
 * kept between calls, each in a function's static.
 */
#include "fuzzsupport.h"

#include "textencoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

void fuzzFail(const char *file, int line, const char *property, const QString &detail)
{
    std::fprintf(stderr, "\n==== property broken at %s:%d\n     %s\n%s\n", file, line, property,
                 detail.toUtf8().constData());
    // The stream is flushed before abort, which is not required to flush open streams, so the
    // report reaches the log before the process dies.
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
    // The count comes first, then the quoted items, so {"a", ""} reads 2 ["a", ""] and an empty
    // list reads 0 [].
    return QStringLiteral("%1 [%2]").arg(texts.size()).arg(shown.join(QStringLiteral(", ")));
}

QString describe(const QByteArray &bytes)
{
    // Bytes 01 AB read "2 bytes: 01 ab", since toHex writes lowercase digits split by the given
    // blank.
    return QStringLiteral("%1 bytes: %2").arg(bytes.size()).arg(QString::fromLatin1(bytes.toHex(' ')));
}

QString describe(std::optional<std::int32_t> value)
{
    return value ? QString::number(*value) : QStringLiteral("(none)");
}

QString textFromUtf16LE(const std::uint8_t *data, std::size_t size)
{
    // The length is size / 2 rounded down, and the loop stops before an odd last byte, so every
    // slot of the uninitialized string is written; bytes 41 00 3D D8 give U+0041 then the unpaired
    // unit U+D83D.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

QString textFromBytes(const std::uint8_t *data, std::size_t size)
{
    // Bytes 0x80 to 0xFF index this table at byte − 0x80, so it must hold exactly 128 entries,
    // which the static_assert below enforces at compile time.
    static constexpr char16_t kSpecial[128] = {
        // Case: units whose upper case is ASCII or crosses blocks, and their partners.
        0x0131, 0x0130, 0x017F, 0x212A, 0x212B, 0x00B5, 0x039C, 0x00FF, 0x0178, 0x00DF, 0x1E9E, 0xFB00,
        0x01C4, 0x01C5, 0x01C6, 0x0345, 0x0399, 0x03B9, 0x1FBE, 0x2C65, 0x023A, 0x0100, 0x0101, 0x0120,
        0x0121, 0xFF21, 0xFF41, 0x0410, 0x0430, 0x0401, 0x0451, 0x10A0, 0x2D00, 0x0587, 0x1F80, 0x1F88,
        // Accents and letters of Western languages.
        0x00E9, 0x00C9, 0x00E8, 0x00EA, 0x00EB, 0x00E0, 0x00C0, 0x00E7, 0x00C7, 0x00F4, 0x00F6, 0x00D6,
        0x00FC, 0x00DC, 0x00E5, 0x00C5, 0x00E6, 0x00C6, 0x0153, 0x0152, 0x00F1, 0x00F8, 0x00D8, 0x0142,
        // Combining marks, ignorables and spaces.
        0x0301, 0x0300, 0x0308, 0x0327, 0x030A, 0x00AD, 0x200B, 0x200D, 0xFEFF, 0x00A0, 0x034F,
        // Digits and punctuation of other scripts, and full-width forms.
        0x0660, 0x0966, 0xFF10, 0xFF0C, 0x3000, 0x2010, 0x2019, 0x00AB, 0x00BB, 0x2026, 0xFF20, 0x00B7,
        // Other scripts: Greek, Cyrillic, Hebrew, Arabic, Devanagari, Thai, CJK, Hangul and its jamo.
        0x03B1, 0x0391, 0x03C2, 0x03C3, 0x0436, 0x05D0, 0x0627, 0x0915, 0x0E01, 0x4E00, 0x3042, 0x30A2,
        0xAC00, 0x1100, 0x1161, 0x11A8,
        // Surrogates: halves of a pair, and units that never pair.
        0xD83D, 0xDE00, 0xD800, 0xDC00, 0xDBFF, 0xDFFF,
        // The ends of the planes and private use.
        0xFFFD, 0xFFFE, 0xFFFF, 0xE000, 0xF8FF,
        // Letters whose case and order are language-dependent.
        0x011E, 0x011F, 0x015E, 0x015F, 0x0104, 0x0105, 0x010C, 0x010D, 0x0160, 0x0161, 0x017D, 0x017E,
        0x00DE, 0x00FE, 0x00D0, 0x00F0, 0x0110, 0x0111};
    static_assert(std::size(kSpecial) == 128);
    QString text(qsizetype(size), Qt::Uninitialized);
    // One code unit per byte, so the text has exactly size units and no slot of the uninitialized
    // string is left unset.
    for (std::size_t i = 0; i < size; ++i)
        text[qsizetype(i)] = QChar(data[i] < 0x80 ? char16_t(data[i]) : kSpecial[data[i] - 0x80]);
    return text;
}

QStringList piecesBetween(QStringView text, QStringView ends)
{
    QStringList pieces;
    qsizetype start = 0;
    // The loop runs to text.size() inclusive so the text after the last end becomes a piece too:
    // "a\n\nb\n" gives "a", "", "b" and "", and empty text gives one empty piece.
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
    // Made once, on the first call, and kept in a static, so every file of the run shares one
    // folder; a failure to make it stops the run through fuzzFail.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/parvane-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzzFail(__FILE__, __LINE__, "a temporary folder can be made", dir.errorString());
    return dir.filePath(name);
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure just like a failed open, so a file is never left with only
    // part of the bytes unnoticed.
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
    // The cap is raised only when it is below four; a larger cap set elsewhere stays as it is.
    if (pool->maxThreadCount() < 4)
        pool->setMaxThreadCount(4);
    return ParallelTuning{1, pieceSize, 0};
}

void useAnsiCodeSet(const char *codeSet)
{
    // Holds the name last applied; the comparison is by content, so a repeat of the same name
    // skips the costly switch.
    static QByteArray current;
    if (current != codeSet) {
        TextEncoding::setAnsiCodeSetForTests(codeSet);
        current = codeSet;
    }
}
