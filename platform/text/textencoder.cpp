/*
 * Turns list entries into the bytes of a save's encoding, choosing one of five forms when it is
 * built. UTF-8 and UTF-16 are written by hand. An ANSI code set whose ASCII bytes stand for
 * themselves is written byte by byte from TextEncoding's lookup, and any other code set goes
 * through Qt's encoder. Every form appends into one growing byte vector whose used length, m_size,
 * advances only after a write completes, so bytes() and clear() bracket a batch. holds() tells,
 * entry by entry, whether the encoding carries an entry unchanged, and SSE2 scans skip runs of
 * ASCII or surrogate-free units eight at a time.
 */
#include "textencoder.h"

#include <algorithm>
#include <cstring>
#include <QByteArray>
#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Writes the leading ASCII code units of `text` as bytes, eight at a time; returns how many.
qsizetype narrowAscii(const char16_t *text, qsizetype size, char *out)
{
    qsizetype done = 0;
#if defined(__SSE2__)
    // A 16-bit lane ANDed with 0xFF80 is zero only for a unit below 0x80, so the comparison's byte
    // mask is 0xFFFF only when all eight lanes are ASCII.
    const __m128i high = _mm_set1_epi16(qint16(0xFF80));
    while (size - done >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + done));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        // Packing with unsigned saturation keeps each ASCII unit's value as one byte, and the low
        // eight bytes are the eight units in order.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + done), _mm_packus_epi16(v, v));
        done += 8;
    }
#endif
    // Finishes the tail, or the rest of a block that held a non-ASCII unit, and stops at the first
    // unit of 0x80 or more.
    while (done < size && text[done] < 0x80) {
        out[done] = char(text[done]);
        ++done;
    }
    return done;
}

// The number of leading code units for which ((unit & mask) == value) is `equal`, eight at a time.
qsizetype leadingUnits(const char16_t *text, qsizetype size, char16_t mask, char16_t value, bool equal)
{
    qsizetype done = 0;
#if defined(__SSE2__)
    const __m128i maskVector = _mm_set1_epi16(qint16(mask));
    const __m128i valueVector = _mm_set1_epi16(qint16(value));
    // With equal false, a block passes only when no lane matches, so the byte mask must be zero.
    const int allMatch = equal ? 0xFFFF : 0;
    while (size - done >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + done));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, maskVector), valueVector)) != allMatch)
            break;
        done += 8;
    }
#endif
    while (done < size && ((text[done] & mask) == value) == equal)
        ++done;
    return done;
}

qsizetype asciiPrefix(const char16_t *text, qsizetype size)
{
    return leadingUnits(text, size, 0xFF80, 0, true);
}

qsizetype surrogateFreePrefix(const char16_t *text, qsizetype size)
{
    // Units 0xD800 to 0xDFFF, and only they, give 0xD800 under mask 0xF800, so the count stops at
    // the first surrogate of either half.
    return leadingUnits(text, size, 0xF800, 0xD800, false);
}

} // namespace

TextEncoder::TextEncoder(TextEncoding encoding)
{
    if (encoding.isUtf8()) {
        m_form = Form::Utf8;
    } else if (encoding.kind() == TextEncoding::Kind::Utf16LE) {
        m_form = Form::Utf16LE;
    } else if (encoding.kind() == TextEncoding::Kind::Utf16BE) {
        m_form = Form::Utf16BE;
    } else {
        const QByteArray codeSet = TextEncoding::ansiCodeSet();
        // The byte-by-byte form needs a single-byte table in which units 0 to 0x7F encode to the
        // same byte, because narrowAscii copies those units straight across.
        bool asciiAsIs = TextEncoding::ansiByteTable() != nullptr;
        for (char16_t unit = 0; unit < 0x80 && asciiAsIs; ++unit)
            asciiAsIs = TextEncoding::ansiByteOf(unit) == unit;
        // A code unit the table lacks goes through Qt's conversion with its whole line, so that
        // a surrogate pair or a stray surrogate is replaced exactly as Qt replaces it.
        m_form = asciiAsIs ? Form::SingleByte : Form::Other;
        // A stateless encoder is enough where each unit encodes alone; a multi-byte set keeps the
        // default stateful encoder, which appendLine feeds entry after entry.
        m_encoder = QStringEncoder(codeSet.constData(), asciiAsIs ? QStringConverter::Flag::Stateless
                                                                  : QStringConverter::Flag::Default);
        if (m_form == Form::Other) {
            m_entryEncoder = QStringEncoder(codeSet.constData(), QStringConverter::Flag::Stateless);
            m_entryDecoder = QStringDecoder(codeSet.constData(), QStringConverter::Flag::Stateless);
        }
    }
}

bool TextEncoder::holds(QStringView entry)
{
    const char16_t *p = entry.utf16();
    const qsizetype size = entry.size();
    switch (m_form) {
    case Form::Utf16LE:
    case Form::Utf16BE:
        return true;
    case Form::Utf8:
        // Only a high surrogate followed by a low one is skipped as a pair: D83D DE00 passes,
        // while DE00 alone, or D83D at the end, returns false.
        for (qsizetype i = surrogateFreePrefix(p, size); i < size; ++i) {
            if (QChar::isHighSurrogate(p[i]) && i + 1 < size && QChar::isLowSurrogate(p[i + 1]))
                ++i;
            else if (QChar::isSurrogate(p[i]))
                return false;
        }
        return true;
    case Form::SingleByte: {
        // ASCII stands for itself in this form (see the constructor).
        const TextEncoding::ByteTable &table = *TextEncoding::ansiByteTable();
        for (qsizetype i = asciiPrefix(p, size); i < size; ++i) {
            // A unit is held only if it encodes to one byte that decodes back to that same unit; a
            // unit the encoder maps onto another character's byte fails the table check.
            const int byte = TextEncoding::ansiByteOf(p[i]);
            if (byte < 0 || table[std::size_t(byte)] != p[i])
                return false;
        }
        return true;
    }
    case Form::Other:
        // The multi-byte code sets of locales keep no state from one character to the next: an
        // entry alone reads back as it does within the whole text.
        return QString(m_entryDecoder.decode(QByteArray(m_entryEncoder.encode(entry)))) == entry;
    }
    return false;
}

char *TextEncoder::room(qsizetype size)
{
    // Doubling keeps repeated appends cheap. room() reserves space without moving m_size, which
    // the caller advances by what it actually wrote.
    if (m_size + size > qsizetype(m_bytes.size()))
        m_bytes.resize(std::max<std::size_t>(2 * m_bytes.size(), std::size_t(m_size + size)));
    return m_bytes.data() + m_size;
}

void TextEncoder::appendBytes(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(room(bytes.size()), bytes.data(), std::size_t(bytes.size()));
    m_size += bytes.size();
}

void TextEncoder::appendLine(QStringView entry)
{
    static constexpr char16_t kLineEnd[] = u"\r\n";
    switch (m_form) {
    case Form::Utf8:
        appendUtf8(entry);
        appendBytes("\r\n");
        break;
    case Form::Utf16LE:
    case Form::Utf16BE:
        appendUtf16(entry);
        appendUtf16(QStringView(kLineEnd, 2));
        break;
    case Form::SingleByte:
        if (appendSingleBytes(entry))
            appendBytes("\r\n");
        else
            appendBytes(QByteArray(m_encoder.encode(entry.toString().append(QStringView(kLineEnd, 2)))));
        break;
    case Form::Other:
        // One stateful conversion over the whole text, as if it were one string.
        appendBytes(QByteArray(m_encoder.encode(entry)));
        appendBytes(QByteArray(m_encoder.encode(QStringView(kLineEnd, 2))));
        break;
    }
}

// A stray surrogate becomes U+FFFD.
void TextEncoder::appendUtf8(QStringView text)
{
    // Three bytes per code unit is the most this writes: a BMP unit takes up to three, a surrogate
    // pair's two units take four, and a stray surrogate becomes U+FFFD's three.
    char *const begin = room(3 * text.size());
    char *o = begin;
    const char16_t *p = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype ascii = narrowAscii(p + i, size - i, o);
        i += ascii;
        o += ascii;
        if (i == size)
            break;
        char32_t c = p[i++];
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as the four
        // bytes F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i < size && p[i] >= 0xDC00 && p[i] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (p[i++] - 0xDC00);
            else
                c = 0xFFFD;
        }
        // No unit below 0x80 reaches here, because narrowAscii took it. U+20AC takes the middle
        // branch: 0xE0|0x2, 0x80|0x02, 0x80|0x2C, giving E2 82 AC.
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = char(0x80 | (c & 0x3F));
    }
    m_size += o - begin;
}

// Code units as they stand, stray surrogates included.
void TextEncoder::appendUtf16(QStringView text)
{
    // Each code unit, surrogate or not, takes exactly two bytes, in the byte order the form sets.
    uchar *o = reinterpret_cast<uchar *>(room(2 * text.size()));
    for (const QChar c : text) {
        if (m_form == Form::Utf16LE)
            qToLittleEndian<quint16>(c.unicode(), o);
        else
            qToBigEndian<quint16>(c.unicode(), o);
        o += 2;
    }
    m_size += 2 * text.size();
}

bool TextEncoder::appendSingleBytes(QStringView text)
{
    char *const o = room(text.size());
    const char16_t *p = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Output offsets equal input offsets because each unit becomes one byte, so narrowAscii
        // writes at o + i.
        i += narrowAscii(p + i, size - i, o + i);
        if (i == size)
            break;
        const int byte = TextEncoding::ansiByteOf(p[i]);
        if (byte < 0)
            return false;
        o[i++] = char(byte);
    }
    // m_size advances only once every unit has had a byte written.
    m_size += size;
    return true;
}
