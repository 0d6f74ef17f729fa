/*
 * Reference forms of the text rules: UTF-8 and UTF-16 decoding and encoding, line splitting, byte
 * order mark detection and an ANSI round trip, each worked out one code unit or byte at a time.
 * The UTF-8 decoder reads a lead byte, picks the sequence length and the allowed range of the
 * second byte, then reads continuation bytes until one fails. appendCodePoint turns a code point
 * above U+FFFF into a surrogate pair. The functions keep no state of their own; only
 * ansiHasEveryUnit reads the current ANSI code set.
 */
#include "referencetext.h"

#include "textencoding.h"

#include <cstdint>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

void appendCodePoint(QString &text, char32_t codePoint)
{
    // For example, U+1F600 less 0x10000 is 0xF600; its top ten bits 0x3D give 0xD83D and its low
    // ten bits 0x200 give 0xDE00.
    if (codePoint >= 0x10000) {
        text += QChar(char16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
        text += QChar(char16_t(0xDC00 + (codePoint & 0x3FF)));
    } else {
        text += QChar(char16_t(codePoint));
    }
}

} // namespace

QString referenceDecodeUtf8(QByteArrayView bytes)
{
    QString text;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const auto lead = std::uint8_t(bytes[i]);
        int length = 0;
        // Only the second byte has a narrowed range; later continuation bytes always take 80 to
        // BF.
        std::uint8_t low = 0x80, high = 0xBF; // the range of the second byte
        // Leads C0, C1, F5 to FF and stray continuation bytes 80 to BF keep length 0.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        // E0 and F0 raise the low end to reject overlong forms, ED lowers the high end to keep out
        // encoded surrogates, and F4 lowers it to stay at or below U+10FFFF; E0 80 fails at the
        // second byte, while E0 A0 80 gives U+0800.
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
        else if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
        // A byte that cannot start a sequence gives one U+FFFD and is consumed on its own.
        if (length == 0) {
            text += QChar(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead: the mask is 0xFF >> 3 = 0x1F for length 2, 0x0F for
        // 3 and 0x07 for 4.
        char32_t codePoint = length == 1 ? lead : lead & (0xFF >> (length + 1));
        qsizetype next = i + 1;
        // Stops at the first byte out of range or at the end of input, leaving next on that byte
        // so it is read afresh; E2 82 41 reads E2 82, fails at 41, emits one U+FFFD and resumes at
        // 41.
        for (int k = 1; k < length && next < n; ++k, ++next) {
            const auto byte = std::uint8_t(bytes[next]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                break;
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        // A sequence short of its length, cut by a bad byte or by the end, yields exactly one
        // U+FFFD for all the bytes it read.
        if (next - i < length)
            text += QChar(QChar::ReplacementCharacter);
        else
            appendCodePoint(text, codePoint);
        i = next;
    }
    return text;
}

QByteArray referenceEncodeUtf8(QStringView text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate followed by a low one joins into one code point and consumes both
        // units; any other surrogate becomes U+FFFD, which then encodes as EF BF BD.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        // The four-byte branch is reached only through a joined pair, since a single unit is
        // always below 0x10000.
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xC0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            bytes += char(0xF0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3F));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

QString referenceDecodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString text;
    // The loop stops before an odd last byte, which is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = std::uint8_t(bytes[i]), second = std::uint8_t(bytes[i + 1]);
        text += QChar(char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    return text;
}

QByteArray referenceEncodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // Each unit is written as it stands, unpaired surrogates included, so this is the exact
        // inverse of referenceDecodeUtf16.
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

QStringList referenceLines(QStringView text)
{
    QStringList lines;
    QString line;
    // Set after a CR so that the LF of a CR LF ends no second line, while LF LF or CR CR leave an
    // empty line between; "a\r\nb\n\nc" gives "a", "b", "" and "c".
    bool afterCR = false;
    for (const QChar c : text) {
        const bool lf = c == u'\n';
        if (lf && afterCR) {
            afterCR = false; // the LF of a CR LF
            continue;
        }
        if (lf || c == u'\r' || c.unicode() == 0) {
            lines.append(line);
            line.clear();
            afterCR = c == u'\r';
        } else {
            line += c;
            afterCR = false;
        }
    }
    // Only a non-empty remainder becomes a last line, so text that ends in a line end adds no
    // empty line after it.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool startsWithByteOrderMark(QByteArrayView bytes)
{
    // The three-byte UTF-8 mark is tested first, then the two UTF-16 marks.
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

bool ansiHasEveryUnit(const QStringList &lines)
{
    const QByteArray codeSet = TextEncoding::ansiCodeSet();
    for (const QString &line : lines) {
        for (const QChar c : line) {
            // A fresh stateless encoder and decoder for each unit keep one unit's result from
            // depending on those before it. A unit passes only if it encodes without error to
            // exactly one byte that decodes back to it; the first failure returns false, and no
            // lines at all return true.
            QStringEncoder encoder(codeSet.constData(), QStringConverter::Flag::Stateless);
            const QByteArray byte = encoder.encode(QStringView(&c, 1));
            QStringDecoder decoder(codeSet.constData(), QStringConverter::Flag::Stateless);
            if (encoder.hasError() || byte.size() != 1 || decoder.decode(byte) != QString(c))
                return false;
        }
    }
    return true;
}
