// The text encodings a list can keep for saving: the three with a byte-order mark and the
// system's ANSI code page (the code set of the user's locale).
#pragma once

#include <array>
#include <QByteArray>

class TextEncoding
{
public:
    enum class Kind
    {
        Ansi,
        Utf8,
        Utf16LE,
        Utf16BE
    };
    // The code unit of each byte, for an ANSI code set that maps every byte to one character by
    // itself and keeps NUL, LF and CR where ASCII has them.
    using ByteTable = std::array<char16_t, 256>;

    TextEncoding() = default; // the ANSI code page
    [[nodiscard]] static TextEncoding ansi() { return TextEncoding(Kind::Ansi); }
    [[nodiscard]] static TextEncoding utf8() { return TextEncoding(Kind::Utf8); }
    [[nodiscard]] static TextEncoding utf16LE() { return TextEncoding(Kind::Utf16LE); }
    [[nodiscard]] static TextEncoding utf16BE() { return TextEncoding(Kind::Utf16BE); }

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    friend bool operator==(TextEncoding a, TextEncoding b) noexcept { return a.m_kind == b.m_kind; }

    // UTF-8 itself, or the ANSI code page where the user's code set is UTF-8 (code page 65001).
    [[nodiscard]] bool isUtf8() const noexcept;
    // What a save writes first: the mark of UTF-8 and UTF-16, nothing for another ANSI code set.
    [[nodiscard]] QByteArray byteOrderMark() const;

    // Takes the ANSI code set from the user's locale (LC_CTYPE). main() calls it once, before the
    // application object exists; plain ASCII (the C locale) stands for Windows-1252.
    static void initAnsiFromLocale();
    // Any name Qt knows ("UTF-8", "windows-1252", "ISO-8859-15"); an unknown one gives Windows-1252.
    static void setAnsiCodeSetForTests(const QByteArray &codeSet);
    // The ANSI code set, by the name Qt's converters take.
    [[nodiscard]] static QByteArray ansiCodeSet();
    [[nodiscard]] static bool ansiIsUtf8() noexcept;
    // Null unless the ANSI code set is a single-byte one (see ByteTable).
    [[nodiscard]] static const ByteTable *ansiByteTable() noexcept;
    // The byte Qt's encoder writes for a code unit of the ANSI code set, when it writes exactly
    // one byte for it alone; -1 otherwise. Meaningful only where ansiByteTable() is not null.
    [[nodiscard]] static int ansiByteOf(char16_t unit) noexcept;

private:
    explicit TextEncoding(Kind kind) : m_kind(kind) {}
    Kind m_kind = Kind::Ansi;
};
