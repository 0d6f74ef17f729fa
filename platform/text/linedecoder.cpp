/*
 * Decodes bytes into UTF-16 written straight into a caller's TextBuffer, and hands each finished
 * line to a Sink as an offset and length counted from the buffer start. feed picks a path by input
 * kind. Each path copies long plain runs with SSE2 where it can and sends everything else through
 * putUnit or endLine one unit at a time. State that must last between feeds is kept in members: a
 * UTF-8 sequence under way, an odd UTF-16 byte, or a CR awaiting its LF. For that reason finish
 * must follow the last feed, to flush this state and the last line.
 */
#include "linedecoder.h"

#include <bit>
#include <cstring>
#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// NUL ends a line just as LF and CR do.
bool isLineEnd(char16_t unit)
{
    return unit == 0 || unit == 0x0A || unit == 0x0D;
}

// The fast paths below copy code units sixteen bytes at a time up to the first one that needs a
// closer look, and stop where fewer than sixteen bytes are left. They may write up to `size`
// units at `out`, past the count they return.

// Bytes up to the first line end (NUL, LF, CR) and, without a table, up to the first byte above
// 0x7F; with a table, which keeps ASCII as it is, those bytes are looked up in it.
std::size_t copyPlainBytes(const unsigned char *p, std::size_t size, char16_t *out,
                           const TextEncoding::ByteTable *table)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (size - done >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + done), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + done + 8), _mm_unpackhi_epi8(v, zero));
        const __m128i ends =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D)));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        // Each block is widened and stored before it is checked. If byte 5 is an LF, stop has bit
        // 5 set and plain is 5; bytes 0 to 4 count as done and the loop ends.
        const unsigned stop = unsigned(_mm_movemask_epi8(ends)) | (table ? 0u : high);
        const int plain = stop ? std::countr_zero(stop) : 16;
        // Without a table every high byte is a stop, so no bit survives the mask and the table is
        // never read. With a table, the high bytes before the stop get the table's units in place
        // of their widened values.
        for (unsigned looked = high & ((1u << plain) - 1); looked; looked &= looked - 1) {
            const int at = std::countr_zero(looked);
            out[done + std::size_t(at)] = (*table)[p[done + std::size_t(at)]];
        }
        done += std::size_t(plain);
        if (plain < 16)
            break;
    }
#else
    (void)p;
    (void)size;
    (void)out;
    (void)table;
#endif
    // Without SSE2 nothing is copied, and the callers take every unit on their slow path.
    return done;
}

template <bool BigEndian> char16_t unitAt(const unsigned char *p)
{
    return char16_t(BigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p));
}

template <bool BigEndian> std::size_t copyPlainUnits(const unsigned char *p, std::size_t units, char16_t *out)
{
    std::size_t done = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi16(0x0D);
    while (units - done >= 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * done));
        if constexpr (BigEndian)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + done), v);
        // Saturating subtraction of 0x0D gives zero for every unit up to 0x0D, so tabs and other
        // low controls also stop the run and go through take(). The compare sets two mask bits per
        // unit, hence the halving: a tab at unit 3 sets bits 6 and 7, so 3 units are plain.
        const unsigned notPlain = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, cr), zero)));
        if (notPlain != 0)
            return done + std::size_t(std::countr_zero(notPlain)) / 2;
        done += 8;
    }
#else
    (void)p;
    (void)units;
    (void)out;
#endif
    return done;
}

} // namespace

// m_sink is bound to the Appender held in m_appender, which is declared before it and is therefore
// built first; a copy would point at the other object's Appender.
LineDecoder::LineDecoder(Input input, const TextEncoding::ByteTable *table, TextBuffer &buffer,
                         std::size_t offset, EntryList &lines, std::uint16_t bufferIndex)
    : m_input(input), m_table(table), m_base(buffer.data()), m_out(m_base + offset), m_lineStart(m_out),
      m_appender(std::in_place, lines, bufferIndex), m_sink(*m_appender)
{
    checkTable();
}

LineDecoder::LineDecoder(Input input, const TextEncoding::ByteTable *table, TextBuffer &buffer,
                         std::size_t offset, Sink &sink)
    : m_input(input), m_table(table), m_base(buffer.data()), m_out(m_base + offset), m_lineStart(m_out),
      m_sink(sink)
{
    checkTable();
}

void LineDecoder::Appender::line(const char16_t *, std::size_t offset, std::size_t length)
{
    // The units pointer is not needed, since the offset already counts from the start of buffer
    // bufferIndex. endLine has checked that the length fits in 32 bits.
    m_lines.appendSpan(m_bufferIndex, offset, std::uint32_t(length));
}

void LineDecoder::restartIn(TextBuffer &buffer)
{
    const std::size_t pending = unfinished();
    char16_t *base = buffer.data();
    // memmove, because the buffer may be the one in use. Offsets handed out from now on count from
    // the new start, so the sink must be done with earlier lines, whose units may be overwritten.
    if (pending)
        std::memmove(base, m_lineStart, pending * sizeof(char16_t));
    m_base = base;
    m_lineStart = base;
    m_out = base + pending;
}

void LineDecoder::checkTable()
{
    if (m_table) {
        m_asciiTable = true;
        // Only when every byte below 0x80 maps to itself may feedSingleBytes copy ASCII runs
        // without lookup; a null table leaves the flag false.
        for (int b = 0; b < 0x80; ++b)
            m_asciiTable = m_asciiTable && (*m_table)[std::size_t(b)] == b;
    }
}

void LineDecoder::feed(const char *bytes, std::size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    switch (m_input) {
    case Input::Utf8:
        feedUtf8(p, p + size);
        break;
    case Input::SingleByte:
        feedSingleBytes(p, p + size);
        break;
    case Input::Utf16LE:
        feedWide<false>(p, p + size);
        break;
    case Input::Utf16BE:
        feedWide<true>(p, p + size);
        break;
    }
}

void LineDecoder::feedUnits(const char16_t *units, std::size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(units);
    feedWide<Q_BYTE_ORDER == Q_BIG_ENDIAN>(p, p + 2 * size);
}

bool LineDecoder::copyPlainRun(const unsigned char *&p, const unsigned char *end,
                               const TextEncoding::ByteTable *table)
{
    const std::size_t plain = copyPlainBytes(p, std::size_t(end - p), m_out, table);
    if (plain) {
        p += plain;
        m_out += plain;
        // A copied run comes between a CR and any later LF, so the pair is broken only when
        // something was copied.
        m_afterCR = false;
    }
    return p == end;
}

void LineDecoder::feedSingleBytes(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        if (m_asciiTable) {
            // Line after line without leaving the loop: the text up to the line end, then the
            // line end itself, and the LF of a CR LF at once.
            while (!copyPlainRun(p, end, m_table) && std::size_t(end - p) >= 16) {
                const char16_t unit = *p++;
                endLine(unit);
                if (unit == 0x0D && p < end && *p == 0x0A) {
                    ++p;
                    // Taking the LF here and clearing the flag does what endLine would do for it.
                    m_afterCR = false;
                }
            }
            if (p == end)
                break;
        }
        // Every other byte, and every byte when the table changes ASCII, is looked up one at a
        // time.
        const char16_t unit = (*m_table)[*p++];
        if (isLineEnd(unit))
            endLine(unit);
        else
            putUnit(unit);
    }
}

void LineDecoder::feedUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        // Plain runs are taken only between sequences, because a byte below 0x80 inside a sequence
        // must end it with U+FFFD, which putUtf8Byte does.
        if (m_needed == 0 && copyPlainRun(p, end, nullptr))
            break;
        putUtf8Byte(*p++);
    }
}

// The decoder of the WHATWG encoding standard: a byte that cannot continue the sequence under way
// ends it with one U+FFFD and is then taken on its own.
void LineDecoder::putUtf8Byte(unsigned char b)
{
    // The loop runs at most twice: once to end a broken sequence with U+FFFD, then again to take b
    // as a lead byte. For example, E0 then 80 gives two U+FFFD: 80 is below the A0 that E0
    // requires, and it cannot lead a sequence either.
    for (;;) {
        if (m_needed == 0) {
            if (b < 0x80) {
                if (isLineEnd(b))
                    endLine(b);
                else
                    putUnit(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                m_needed = 1;
                m_codePoint = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0)
                    m_lower = 0xA0; // no overlong forms
                else if (b == 0xED)
                    m_upper = 0x9F; // no surrogates
                m_needed = 2;
                m_codePoint = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0)
                    m_lower = 0x90;
                else if (b == 0xF4)
                    m_upper = 0x8F; // nothing above U+10FFFF
                m_needed = 3;
                m_codePoint = b & 0x07;
            } else {
                // The bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence, and each gives
                // one U+FFFD.
                putUnit(kReplacement);
            }
            return;
        }
        if (b < m_lower || b > m_upper) {
            resetSequence();
            putUnit(kReplacement);
            continue;
        }
        m_lower = 0x80;
        m_upper = 0xBF;
        m_codePoint = (m_codePoint << 6) | (b & 0x3F);
        if (++m_seen < m_needed)
            return;
        const char32_t codePoint = m_codePoint;
        resetSequence();
        if (codePoint >= 0x10000) {
            // 0xD7C0 is 0xD800 minus (0x10000 >> 10), which removes the 0x10000 offset: U+1F600
            // gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            putUnit(char16_t(0xD7C0 + (codePoint >> 10)));
            putUnit(char16_t(0xDC00 + (codePoint & 0x3FF)));
        } else {
            putUnit(char16_t(codePoint));
        }
        return;
    }
}

template <bool BigEndian> void LineDecoder::feedWide(const unsigned char *p, const unsigned char *end)
{
    auto take = [this](char16_t unit) {
        if (isLineEnd(unit))
            endLine(unit);
        else
            putUnit(unit);
    };
    // A code unit split across two feeds: its first byte was kept, and this feed's first byte
    // completes it.
    if (m_pendingByte >= 0 && p < end) {
        const unsigned char pair[2] = {static_cast<unsigned char>(m_pendingByte), *p++};
        m_pendingByte = -1;
        take(unitAt<BigEndian>(pair));
    }
    while (end - p >= 2) {
        // After the fast copy, the unit that stopped it is taken on its own, and the loop then
        // returns to the fast copy.
        const std::size_t plain = copyPlainUnits<BigEndian>(p, std::size_t(end - p) / 2, m_out);
        if (plain) {
            p += 2 * plain;
            m_out += plain;
            m_afterCR = false;
            if (end - p < 2)
                break;
        }
        take(unitAt<BigEndian>(p));
        p += 2;
    }
    // An odd last byte waits for the next feed; finish drops it.
    if (p < end)
        m_pendingByte = *p;
}

void LineDecoder::putUnit(char16_t unit)
{
    *m_out++ = unit;
    m_afterCR = false;
}

void LineDecoder::endLine(char16_t lineEnd)
{
    // An LF right after a CR ends nothing, so CR LF is one line end. Clearing the flag means a
    // second LF ends an empty line.
    if (lineEnd == 0x0A && m_afterCR) {
        m_afterCR = false; // the LF of a CR LF
        return;
    }
    const std::size_t length = std::size_t(m_out - m_lineStart);
    // A line of more than UINT32_MAX units throws EListCapacityError before the sink sees it.
    EntryList::checkLength(length);
    m_sink.line(m_base, std::size_t(m_lineStart - m_base), length);
    m_lineStart = m_out;
    // Only a CR sets the flag; LF and NUL clear it.
    m_afterCR = lineEnd == 0x0D;
}

void LineDecoder::finish()
{
    // An unfinished UTF-8 sequence at the end gives one U+FFFD, which makes a last line if no text
    // followed the last line end.
    if (m_needed) {
        resetSequence();
        putUnit(kReplacement);
    }
    m_pendingByte = -1;
    // A line end at the very end adds no empty line: only text after it makes a last line.
    if (m_out > m_lineStart) {
        // For example, "a\r" ends its only line at the CR and adds none here, while "a\rb" gives
        // "b" here.
        endLine(0);
        m_afterCR = false;
    }
}

void LineDecoder::resetSequence() noexcept
{
    // Restores the default continuation range 0x80..0xBF, which the lead bytes E0, ED, F0 and F4
    // narrow.
    m_needed = 0;
    m_seen = 0;
    m_codePoint = 0;
    m_lower = 0x80;
    m_upper = 0xBF;
}
