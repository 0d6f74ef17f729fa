/*
 * Keeps the process-wide ANSI code set, read from the C locale, together with the lookup tables
 * the encoder uses for it. makeAnsiCodeSet resolves a code-set name: UTF-8 is only flagged, and an
 * empty, unknown or plain-ASCII name falls back to windows-1252. A single-byte set gets a
 * 256-entry byte-to-unit table and a 65536-entry unit-to-byte map. The state lives in one
 * function-local static that initAnsiFromLocale or the test setter replaces whole, and
 * TextEncoding's accessors read it.
 */
#include "textencoding.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <langinfo.h>
#include <optional>
#include <QStringDecoder>
#include <QStringEncoder>
#include <vector>

namespace {

struct AnsiCodeSet
{
    QByteArray name = "windows-1252";
    bool utf8 = false;
    std::optional<TextEncoding::ByteTable> table;
    std::vector<std::int16_t> byteOf; // by code unit; -1 where the encoder writes no single byte
};

bool namesPlainAscii(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "ansi_x3.4-1968" || lower == "ascii" || lower == "us-ascii" || lower == "646";
}

// Decoding each byte alone must give one code unit, and decoding them all together the same
// units: that rules out multi-byte and stateful code sets.
std::optional<TextEncoding::ByteTable> singleByteTable(const QByteArray &name)
{
    // A stateless decoder forgets everything between calls: each byte is decoded alone.
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    TextEncoding::ByteTable table{};
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b) {
        all[b] = char(b);
        const QString unit = decoder.decode(QByteArrayView(all.constData() + b, 1));
        // A byte that decodes to nothing, to several units, or to half of a pair refuses the whole
        // set as single-byte.
        if (unit.size() != 1 || unit[0].isSurrogate())
            return std::nullopt;
        table[std::size_t(b)] = unit[0].unicode();
    }
    // Decoding all 256 bytes at once must give the same units as decoding them one by one, which a
    // set with shift states would not.
    const QString together = decoder.decode(all);
    if (together.size() != 256 || !std::equal(table.begin(), table.end(), together.utf16()))
        return std::nullopt;
    // Line ends are found among the bytes before decoding.
    for (int b = 0; b < 256; ++b) {
        const char16_t u = table[std::size_t(b)];
        const bool lineEnd = u == 0 || u == 0x0A || u == 0x0D;
        const bool lineEndByte = b == 0 || b == 0x0A || b == 0x0D;
        // NUL, LF and CR bytes must decode to themselves, and no other byte may decode to any of
        // them; a byte 0x85 decoding to U+000A, for example, refuses the table.
        if (lineEnd != lineEndByte || (lineEnd && u != b))
            return std::nullopt;
    }
    return table;
}

std::vector<std::int16_t> encodedBytes(const QByteArray &name, const TextEncoding::ByteTable &table)
{
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    std::vector<std::int16_t> byteOf(0x10000, -1);
    for (char16_t unit : table) {
        const QByteArray bytes = encoder.encode(QStringView(&unit, 1));
        // Only single-byte results are recorded. Where two bytes decode to the same unit, the byte
        // the encoder writes is kept, and units outside the table stay -1.
        if (bytes.size() == 1)
            byteOf[unit] = std::int16_t(std::uint8_t(bytes[0]));
    }
    return byteOf;
}

AnsiCodeSet makeAnsiCodeSet(const QByteArray &codeSet)
{
    AnsiCodeSet state;
    if (QStringConverter::encodingForName(codeSet.constData()) == QStringConverter::Utf8) {
        state.name = "UTF-8";
        state.utf8 = true;
        return state;
    }
    // An empty, plain-ASCII or unrecognised name leaves the default windows-1252 in place.
    if (!codeSet.isEmpty() && !namesPlainAscii(codeSet) && QStringDecoder(codeSet.constData()).isValid() &&
        QStringEncoder(codeSet.constData()).isValid())
        state.name = codeSet;
    state.table = singleByteTable(state.name);
    if (state.table)
        state.byteOf = encodedBytes(state.name, *state.table);
    return state;
}

// Windows-1252 until main() reads the locale.
AnsiCodeSet &ansiCodeSetState()
{
    // Built on first use, so the accessors answer before initAnsiFromLocale runs.
    static AnsiCodeSet state = makeAnsiCodeSet("windows-1252");
    return state;
}

} // namespace

bool TextEncoding::isUtf8() const noexcept
{
    return m_kind == Kind::Utf8 || (m_kind == Kind::Ansi && ansiIsUtf8());
}

QByteArray TextEncoding::byteOrderMark() const
{
    if (isUtf8())
        return QByteArray("\xEF\xBB\xBF", 3);
    if (m_kind == Kind::Utf16LE)
        return QByteArray("\xFF\xFE", 2);
    if (m_kind == Kind::Utf16BE)
        return QByteArray("\xFE\xFF", 2);
    return {};
}

void TextEncoding::initAnsiFromLocale()
{
    // nl_langinfo(CODESET) reports the LC_CTYPE locale's set, and that locale stays "C" until
    // setlocale reads the environment.
    std::setlocale(LC_CTYPE, "");
    setAnsiCodeSetForTests(QByteArray(nl_langinfo(CODESET)));
}

void TextEncoding::setAnsiCodeSetForTests(const QByteArray &codeSet)
{
    ansiCodeSetState() = makeAnsiCodeSet(codeSet);
}

QByteArray TextEncoding::ansiCodeSet()
{
    return ansiCodeSetState().name;
}

bool TextEncoding::ansiIsUtf8() noexcept
{
    return ansiCodeSetState().utf8;
}

const TextEncoding::ByteTable *TextEncoding::ansiByteTable() noexcept
{
    const auto &table = ansiCodeSetState().table;
    return table ? &*table : nullptr;
}

int TextEncoding::ansiByteOf(char16_t unit) noexcept
{
    const auto &byteOf = ansiCodeSetState().byteOf;
    // With no byte map, as for UTF-8 or a multi-byte set, every unit reports -1.
    return byteOf.empty() ? -1 : byteOf[unit];
}
