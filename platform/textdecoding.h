// How the bytes of a text file become its lines: the encoding its byte-order mark gives, then the
// text decoded and cut into lines, in pieces over the cores where the file is large. Each piece
// starts just after a line feed, which no multi-byte sequence, surrogate pair or CR LF straddles,
// so the pieces together give what one pass over the whole text gives.
#pragma once

#include "bytesource.h"
#include "entrylist.h"
#include "linedecoder.h"
#include "parallelfor.h"
#include "textencoding.h"

#include <cstdint>
#include <memory>
#include <vector>

class TextDecoding
{
public:
    // Reads the byte-order mark: EF BB BF, FF FE, FE FF, in this order; else the ANSI code page.
    explicit TextDecoding(const ByteSource &source);

    [[nodiscard]] TextEncoding encoding() const noexcept { return m_encoding; }
    // The lines of the text after the mark.
    [[nodiscard]] EntryList lines(const ParallelTuning &tuning) const;

private:
    [[nodiscard]] std::uint64_t unitBytes() const noexcept;
    [[nodiscard]] bool isLineFeedAt(const unsigned char *unit) const noexcept;
    [[nodiscard]] std::uint64_t lineStartAfter(std::uint64_t from, std::uint64_t limit) const;
    [[nodiscard]] std::vector<std::uint64_t> pieceBounds(std::size_t pieces) const;
    void decodePiece(const std::shared_ptr<TextBuffer> &buffer, std::uint64_t begin, std::uint64_t end,
                     EntryList &lines, std::size_t &decodedEnd) const;
    [[nodiscard]] EntryList linesThroughQt() const;

    const ByteSource &m_source;
    TextEncoding m_encoding;
    std::uint64_t m_start = 0; // the first byte after the mark
    LineDecoder::Input m_input = LineDecoder::Input::Utf8;
    const TextEncoding::ByteTable *m_table = nullptr;
    bool m_throughQt = false; // a multi-byte ANSI code set: Qt's decoder, in one pass
};
