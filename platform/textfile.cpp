#include "textfile.h"

#include "bytesource.h"
#include "exception.h"
#include "linedecoder.h"
#include "systemerror.h"
#include "textencoder.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kReadBlock = 256u << 10; // fits the cache next to what it decodes into
constexpr qsizetype kWriteBlock = 1 << 20;
constexpr qsizetype kPrefetchAhead = 16;

// How the bytes after the byte-order mark become text.
struct Decoding
{
    TextEncoding encoding;
    std::uint64_t start = 0; // the first byte after the mark
    LineDecoder::Input input = LineDecoder::Input::Utf8;
    const TextEncoding::ByteTable *table = nullptr;
    bool throughQt = false; // a multi-byte ANSI code set: Qt's decoder, in one pass
    [[nodiscard]] std::uint64_t unitBytes() const
    {
        return input == LineDecoder::Input::Utf16LE || input == LineDecoder::Input::Utf16BE ? 2 : 1;
    }
};

Decoding decodingFor(const ByteSource &source)
{
    unsigned char head[3] = {};
    const std::size_t got = source.read(0, reinterpret_cast<char *>(head), sizeof head);
    Decoding decoding;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        decoding.encoding = TextEncoding::utf8();
        decoding.start = 3;
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        decoding.encoding = TextEncoding::utf16LE();
        decoding.input = LineDecoder::Input::Utf16LE;
        decoding.start = 2;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        decoding.encoding = TextEncoding::utf16BE();
        decoding.input = LineDecoder::Input::Utf16BE;
        decoding.start = 2;
    } else {
        decoding.encoding = TextEncoding::ansi();
        if (!TextEncoding::ansiIsUtf8()) {
            decoding.table = TextEncoding::ansiByteTable();
            decoding.input = LineDecoder::Input::SingleByte;
            decoding.throughQt = decoding.table == nullptr;
        }
    }
    return decoding;
}

bool isLineFeedAt(const unsigned char *unit, const Decoding &decoding)
{
    if (decoding.input == LineDecoder::Input::Utf16LE)
        return unit[0] == 0x0A && unit[1] == 0;
    if (decoding.input == LineDecoder::Input::Utf16BE)
        return unit[0] == 0 && unit[1] == 0x0A;
    return unit[0] == 0x0A;
}

// The first line start in (from, limit]: the position just after a line feed, which no
// multi-byte sequence, surrogate pair or CR LF straddles. Zero when there is none.
std::uint64_t lineStartAfter(const ByteSource &source, const Decoding &decoding, std::uint64_t from,
                             std::uint64_t limit)
{
    const std::uint64_t unit = decoding.unitBytes();
    std::vector<unsigned char> window(64u << 10);
    for (std::uint64_t at = from; at + unit <= limit;) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(window.size(), limit - at));
        const std::size_t got = source.read(at, reinterpret_cast<char *>(window.data()), wanted);
        if (got < unit)
            break;
        for (std::size_t i = 0; i + unit <= got; i += unit) {
            if (isLineFeedAt(window.data() + i, decoding))
                return at + i + unit;
        }
        at += got - got % unit;
    }
    return 0;
}

// Piece boundaries from `start` to `end`, each at a line start, so that every piece decodes
// alone to what one pass over the whole text gives.
std::vector<std::uint64_t> pieceBounds(const ByteSource &source, const Decoding &decoding, std::uint64_t end,
                                       std::size_t pieces)
{
    const std::uint64_t unit = decoding.unitBytes();
    const std::uint64_t units = (end - decoding.start) / unit;
    std::vector<std::uint64_t> nominal(pieces + 1);
    for (std::size_t i = 0; i <= pieces; ++i)
        nominal[i] = decoding.start + units * i / pieces * unit;
    nominal[pieces] = end;
    // Each search starts one unit early, so a line feed just before the nominal place counts.
    std::vector<std::uint64_t> found(pieces + 1, 0);
    parallelFor(pieces - 1, [&](std::size_t i) {
        const std::uint64_t from = std::max(nominal[i + 1], decoding.start + unit) - unit;
        found[i + 1] = lineStartAfter(source, decoding, from, nominal[i + 2]);
    });
    std::vector<std::uint64_t> bounds{decoding.start};
    for (std::size_t i = 1; i < pieces; ++i) {
        if (found[i] > bounds.back() && found[i] < end)
            bounds.push_back(found[i]);
    }
    bounds.push_back(end);
    return bounds;
}

void decodePiece(const ByteSource &source, const Decoding &decoding, const std::shared_ptr<TextBuffer> &buffer,
                 std::uint64_t begin, std::uint64_t end, EntryList &lines, std::size_t &decodedEnd)
{
    const std::size_t offset = std::size_t((begin - decoding.start) / decoding.unitBytes());
    LineDecoder decoder(decoding.input, decoding.table, *buffer, offset, lines, lines.addBuffer(buffer));
    std::vector<char> block(std::size_t(std::min<std::uint64_t>(kReadBlock, end - begin)));
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t got = source.read(at, block.data(), std::size_t(std::min<std::uint64_t>(block.size(), end - at)));
        if (got == 0)
            break;
        decoder.feed(block.data(), got);
        at += got;
    }
    decoder.finish();
    decodedEnd = decoder.end();
}

// A multi-byte code set: Qt's stateful decoder in blocks, its output cut into lines.
EntryList decodeThroughQt(const ByteSource &source, const Decoding &decoding)
{
    const std::uint64_t size = source.size() - decoding.start;
    QStringDecoder decoder(TextEncoding::ansiCodeSet().constData(), QStringConverter::Flag::ConvertInitialBom);
    const std::uint64_t blocks = (size + kReadBlock - 1) / kReadBlock;
    const std::size_t perBlock =
        std::max<std::size_t>(std::size_t(decoder.requiredSpace(qsizetype(kReadBlock))), 2 * kReadBlock) + 16;
    const std::size_t capacity = std::size_t(blocks) * perBlock;
    auto buffer = std::make_shared<TextBuffer>(capacity);
    EntryList lines;
    LineDecoder lineDecoder(LineDecoder::Input::Utf16LE, nullptr, *buffer, 0, lines, lines.addBuffer(buffer));
    std::vector<char> block(kReadBlock);
    for (std::uint64_t at = decoding.start; at < source.size();) {
        const std::size_t got = source.read(at, block.data(), block.size());
        if (got == 0)
            break;
        const QString text = decoder.decode(QByteArrayView(block.data(), qsizetype(got)));
        if (lineDecoder.end() + std::size_t(text.size()) > capacity)
            throw std::length_error("decoder output larger than announced");
        lineDecoder.feedUnits(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
        at += got;
    }
    lineDecoder.finish();
    buffer->setSize(lineDecoder.end());
    return lines;
}

EntryList decodeLines(const ByteSource &source, const Decoding &decoding, const ParallelTuning &tuning)
{
    if (decoding.throughQt)
        return decodeThroughQt(source, decoding);
    const std::uint64_t end = source.size();
    const std::uint64_t size = end > decoding.start ? end - decoding.start : 0;
    if (size == 0)
        return {};
    // Never more code units than bytes (UTF-8, one byte a unit) or than byte pairs (UTF-16).
    auto buffer = std::make_shared<TextBuffer>(std::size_t(size / decoding.unitBytes()));
    const std::vector<std::uint64_t> bounds = pieceBounds(source, decoding, end, parallelPieces(size, tuning));
    const std::size_t pieces = bounds.size() - 1;
    std::vector<EntryList> parts(pieces);
    std::vector<std::size_t> decodedEnds(pieces, 0);
    parallelFor(pieces, [&](std::size_t i) {
        decodePiece(source, decoding, buffer, bounds[i], bounds[i + 1], parts[i], decodedEnds[i]);
    });
    buffer->setSize(*std::max_element(decodedEnds.begin(), decodedEnds.end()));
    if (pieces == 1)
        return std::move(parts.front());
    qsizetype total = 0;
    for (const EntryList &part : parts)
        total += part.size();
    EntryList lines;
    lines.reserve(total);
    for (EntryList &part : parts) {
        lines.appendList(part);
        part.clear();
    }
    return lines;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

EFOpenError openError(const QString &fullPath, int errorNumber)
{
    return EFOpenError(
        QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(fullPath, systemErrorText(errorNumber)));
}

EFCreateError createError(const QString &fullPath, const QString &reason)
{
    return EFCreateError(
        QStringLiteral("Impossible de créer le fichier \"%1\". %2").arg(fullPath, withoutTrailingStops(reason)));
}

EFCreateError writeError(const QString &fullPath, const QString &reason)
{
    return EFCreateError(
        QStringLiteral("Impossible d'écrire dans le fichier \"%1\". %2").arg(fullPath, withoutTrailingStops(reason)));
}

} // namespace

ParallelTuning TextFile::defaultTuning()
{
    return ParallelTuning{4u << 20, 1u << 20};
}

TextFile::Content TextFile::load(const QString &path, const ParallelTuning &tuning, qsizetype maxEntries)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // Not blocking in open(): a named pipe without a writer must not hang the window.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw openError(fullPath, errno);
    struct stat status;
    if (fstat(fd.get(), &status) != 0)
        throw openError(fullPath, errno);
    if (S_ISDIR(status.st_mode))
        throw openError(fullPath, EISDIR);
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

    const ByteSource source(fd.get(), fullPath);
    const Decoding decoding = decodingFor(source);
    Content content{decodeLines(source, decoding, tuning), decoding.encoding};
    EntryList::checkCount(std::size_t(content.lines.size()), maxEntries);
    return content;
}

void TextFile::save(const QString &path, const EntryList &entries, TextEncoding encoding)
{
    const QFileInfo info(path);
    const QString fullPath = info.absoluteFilePath();
    // The temporary file would replace even a read-only file: refuse what a direct write would.
    if (info.exists() && !info.isDir() && !info.isWritable())
        throw createError(fullPath, systemErrorText(EACCES));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw createError(fullPath, file.errorString());

    TextEncoder encoder(encoding);
    auto flush = [&] {
        const QByteArrayView bytes = encoder.bytes();
        if (!bytes.isEmpty() && file.write(bytes.data(), bytes.size()) != bytes.size()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            throw writeError(fullPath, reason);
        }
        encoder.clear();
    };
    encoder.appendBytes(encoding.byteOrderMark());
    const qsizetype count = entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Entries lie scattered over a large text: ask for the text of later ones in advance.
        if (i + kPrefetchAhead < count)
            __builtin_prefetch(entries.at(i + kPrefetchAhead).data());
        encoder.appendLine(entries.at(i));
        if (encoder.bytes().size() >= kWriteBlock)
            flush();
    }
    flush();
    if (!file.commit())
        throw writeError(fullPath, file.errorString());
}
