// Turns the bytes of a text file into UTF-16 and cuts the text into lines on the way: CR, LF,
// CR LF and NUL each end a line and are not kept. Fed piece by piece, it gives what one pass
// over the whole text gives, so a file can be read in blocks and in parallel pieces that start
// at a line start.
#pragma once

#include "entrylist.h"
#include "textencoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class LineDecoder
{
public:
    enum class Input
    {
        Utf8,       // invalid sequences become U+FFFD, one for each maximal invalid part
        SingleByte, // through TextEncoding::ByteTable
        Utf16LE,    // surrogates as they stand; an odd last byte is dropped
        Utf16BE,
    };

    // Takes each line as it ends: its code units are [offset, offset + length) of `units`.
    class Sink
    {
    public:
        virtual void line(const char16_t *units, std::size_t offset, std::size_t length) = 0;

    protected:
        ~Sink() = default;
    };

    // Writes the text from `offset` on in `buffer`, which must have room for one code unit per
    // byte fed, and one more (half that for UTF-16); every line goes to `sink`.
    LineDecoder(Input input, const TextEncoding::ByteTable *table, TextBuffer &buffer, std::size_t offset,
                Sink &sink);
    // The same, every line becoming a span of `lines` in buffer `bufferIndex`.
    LineDecoder(Input input, const TextEncoding::ByteTable *table, TextBuffer &buffer, std::size_t offset,
                EntryList &lines, std::uint16_t bufferIndex);
    LineDecoder(const LineDecoder &) = delete;
    LineDecoder &operator=(const LineDecoder &) = delete;

    void feed(const char *bytes, std::size_t size);
    // UTF-16 in the machine's order, for text that a decoder of Qt has produced.
    void feedUnits(const char16_t *units, std::size_t size);
    // Ends an unfinished sequence and adds the last line when it has no line end.
    void finish();
    // The offset after the last code unit written.
    [[nodiscard]] std::size_t end() const noexcept { return std::size_t(m_out - m_base); }
    // Code units of the line under way, written but not yet handed to the sink.
    [[nodiscard]] std::size_t unfinished() const noexcept { return std::size_t(m_out - m_lineStart); }
    // For a buffer used as scratch, once the sink is done with the lines it was given: goes on
    // writing at the start of `buffer` (this one or a larger one), the line under way moved there.
    void restartIn(TextBuffer &buffer);

private:
    void checkTable();
    // Copies the bytes at p up to the first line end (and, without a table, the first byte above
    // 0x7F) as they stand or through the table; true when it reached end.
    bool copyPlainRun(const unsigned char *&p, const unsigned char *end,
                      const TextEncoding::ByteTable *table);
    void feedSingleBytes(const unsigned char *p, const unsigned char *end);
    void feedUtf8(const unsigned char *p, const unsigned char *end);
    template <bool Swap> void feedWide(const unsigned char *p, const unsigned char *end);
    void putUtf8Byte(unsigned char b);
    void putUnit(char16_t unit);
    void endLine(char16_t lineEnd);
    void resetSequence() noexcept;

    // The sink of the constructor that appends to a list.
    class Appender : public Sink
    {
    public:
        Appender(EntryList &lines, std::uint16_t bufferIndex) : m_lines(lines), m_bufferIndex(bufferIndex) {}
        void line(const char16_t *units, std::size_t offset, std::size_t length) override;

    private:
        EntryList &m_lines;
        std::uint16_t m_bufferIndex;
    };

    Input m_input;
    const TextEncoding::ByteTable *m_table;
    bool m_asciiTable = false; // the table keeps every byte below 0x80 as it is
    char16_t *m_base;
    char16_t *m_out;
    char16_t *m_lineStart;
    std::optional<Appender> m_appender;
    Sink &m_sink;
    bool m_afterCR = false; // an LF next belongs to that CR
    // A UTF-8 sequence under way: how many continuation bytes it needs, has, and may take.
    int m_needed = 0;
    int m_seen = 0;
    char32_t m_codePoint = 0;
    unsigned char m_lower = 0x80;
    unsigned char m_upper = 0xBF;
    // The first byte of a UTF-16 code unit whose second byte is still to come.
    int m_pendingByte = -1;
};
