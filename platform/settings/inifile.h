// The settings store: one INI text file, read and written one key at a time.
//
// The file is text of "[section]" lines and "key=value" lines, in UTF-16 LE or BE when it begins
// with that byte-order mark, else in UTF-8 (a UTF-8 mark is kept too; a new file has none).
// Sections and keys match regardless of ASCII letter case; of a key that stands twice the first
// counts, and a section that stands twice is one section. An invalid UTF-8 sequence reads as
// U+FFFD. A write changes only the bytes of its key's line, or adds its line after the last key
// of its section (and the section at the end of the file) in the file's encoding and line end:
// every other byte stays as it is, whatever the store makes of it (comments, lines without "=",
// NUL bytes, stray bytes). The new file is flushed to the disk and then replaces the old one at
// once, so the file is never left half-written.
//
// Value encoding. One INI line cannot hold a line break, and the INI reader drops blanks and tabs
// around a value, so a value is stored in one of two forms:
// - As it is, when it holds no control character (U+0000 to U+001F, which include CR, LF and
//   tab), no U+0085, U+2028 or U+2029 (the other line breaks), no unpaired surrogate, does not
//   begin or end with a blank, and does not begin with the marker "%PV:". Every ordinary value is
//   therefore stored literally: IMPORT=C:\Docs\contacts.txt, Form1=120:80:616:433, chk_AUTO=1.
// - Otherwise as "%PV:" followed by the value in which every "%", every character of the list
//   above, and a blank in last place are written as "%" and four upper-case hexadecimal digits of
//   the UTF-16 code unit (a line feed is "%000A", "%" is "%0025").
// The encoded form holds no line break and ends with no blank, so it always stays one line and
// can never add a key or a section; since every "%" of the value is escaped, the value cannot
// end the encoding early or fake an escape; and a value that itself begins with "%PV:" is
// encoded too, so it reads back as written. Reading decodes a stored value that begins with the
// marker and takes any other value as it stands. Section and key names go through the same
// encoding, in which "[", "]", "=", ";" and "#" are escaped too, since they would end a name or
// turn its line into a comment or a section.
#pragma once

#include <optional>
#include <QString>

class IniFile
{
public:
    // A read gives at most this many UTF-16 code units.
    static constexpr qsizetype kMaxReadLength = 2047;

    // Records the path only; no file is touched.
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    [[nodiscard]] const QString &path() const noexcept { return m_path; }

    // The stored value, or the default when the file, the section or the key cannot be found or
    // the file cannot be read; cut to kMaxReadLength either way. Never throws.
    [[nodiscard]] QString readString(const QString &section, const QString &key,
                                     const QString &defaultValue) const;
    // The same without a default: nothing when the value cannot be found or read.
    [[nodiscard]] std::optional<QString> storedString(const QString &section, const QString &key) const;
    // Sets one key, adding the section and creating the file as needed (not its folder).
    // EIniFileException "Impossible d'écrire dans <path>. <the system's reason>" when the file
    // cannot be read or replaced; the file then stays as it was.
    void writeString(const QString &section, const QString &key, const QString &value);

    // The stored form of a value, and back; see the value encoding above.
    [[nodiscard]] static QString encode(const QString &value);
    [[nodiscard]] static QString decode(const QString &stored);
    // The stored form of a section or key name.
    [[nodiscard]] static QString encodeName(const QString &name);

private:
    QString m_path;
};
