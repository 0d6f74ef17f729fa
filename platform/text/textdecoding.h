// How the bytes of a text file become its lines: the encoding its byte-order mark gives, then the
// text decoded and cut into lines, in pieces over the cores where the file is large. Each piece
// starts just after a line feed, which no multi-byte sequence, surrogate pair or CR LF straddles,
// so the pieces together give what one pass over the whole text gives.
//
// The lines are counted first, from the bytes, so that a file with too many lines is refused
// before any memory is taken for them, and each piece then writes its lines straight into their
// places in the list. Where only some of each line is wanted (a LineKeeper says what), one pass
// decodes each piece through a small reused buffer and keeps that alone: no list of lines is made.
#pragma once

#include "bytesource.h"
#include "copiedentries.h"
#include "entrylist.h"
#include "linedecoder.h"
#include "parallelfor.h"
#include "textencoding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a one-pass read keeps of each line. Each thread has its own keeper, made for it by Maker.
class LineKeeper
{
public:
    using Maker = std::function<std::unique_ptr<LineKeeper>()>;
    virtual ~LineKeeper() = default;
    // Appends to `kept` what is kept of `line`, copied: the line's text does not outlive the call.
    virtual void keep(QStringView line, CopiedEntries &kept) = 0;
};

class TextDecoding
{
public:
    // Reads the byte-order mark: EF BB BF, FF FE, FE FF, in this order; else the ANSI code page.
    explicit TextDecoding(const ByteSource &source);

    [[nodiscard]] TextEncoding encoding() const noexcept { return m_encoding; }
    // The lines of the text after the mark. Throws EListCapacityError when there are more than
    // `maxEntries`, and EFOpenError when the file cannot be read or changes while it is read.
    [[nodiscard]] EntryList lines(const ParallelTuning &tuning, qsizetype maxEntries) const;

    // Whether keptOfLines() can be had: not where a multi-byte ANSI code set is decoded.
    [[nodiscard]] bool readsInOnePass() const noexcept { return !m_throughQt; }
    // What `keeper` keeps of lines(), in one pass that keeps no line: nothing when it keeps more
    // than `maxKept`. Throws what lines() throws, when lines() would.
    [[nodiscard]] std::optional<EntryList> keptOfLines(const ParallelTuning &tuning, qsizetype maxLines,
                                                       qsizetype maxKept,
                                                       const LineKeeper::Maker &keeper) const;

    // What a piece holds: its lines, and the code units of its text without the line ends (an
    // upper bound for UTF-8, exact otherwise).
    struct PieceCount
    {
        std::uint64_t lines = 0;
        std::uint64_t units = 0;
    };

private:
    class Workspaces;

    [[nodiscard]] std::uint64_t unitBytes() const noexcept;
    [[nodiscard]] bool isLineFeedAt(const unsigned char *unit) const noexcept;
    [[nodiscard]] std::uint64_t lineStartAfter(std::uint64_t from, std::uint64_t limit) const;
    [[nodiscard]] std::vector<std::uint64_t> pieceBounds(std::size_t pieces) const;
    // Reads [begin, end) block by block into `block` and hands each block to `take`.
    template <typename Take>
    void readBlocks(std::uint64_t begin, std::uint64_t end, std::vector<char> &block, Take &&take) const;
    [[nodiscard]] PieceCount countPiece(std::uint64_t begin, std::uint64_t end,
                                        std::vector<char> &block) const;
    [[nodiscard]] EntryList linesThroughQt(qsizetype maxEntries) const;
    [[noreturn]] void throwChanged() const;

    const ByteSource &m_source;
    TextEncoding m_encoding;
    std::uint64_t m_start = 0; // the first byte after the mark
    LineDecoder::Input m_input = LineDecoder::Input::Utf8;
    const TextEncoding::ByteTable *m_table = nullptr;
    bool m_throughQt = false; // a multi-byte ANSI code set: Qt's decoder, in one pass
};
