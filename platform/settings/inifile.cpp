#include "inifile.h"

#include "exception.h"
#include "integertext.h"
#include "regularfile.h"
#include "replacingfile.h"
#include "systemerror.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <QList>
#include <unicode/ustring.h>

namespace {

constexpr QStringView kMarker = u"%PV:";

bool isLineBreakOrControl(char16_t c)
{
    return c < 0x20 || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Whether the code unit at i is half of a surrogate pair that is not complete.
bool isUnpairedSurrogate(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// Characters that would end a name early or make its line something else.
constexpr QStringView kNameSpecials = u"[]=;#";

bool isSpecial(QStringView text, qsizetype i, QStringView specials)
{
    return isLineBreakOrControl(text[i].unicode()) || isUnpairedSurrogate(text, i) ||
           specials.contains(text[i]);
}

// Names are matched without case, so for them the marker counts in any case.
bool canStoreAsIs(QStringView text, QStringView specials, Qt::CaseSensitivity markerCase)
{
    if (text.isEmpty())
        return true;
    if (text.startsWith(kMarker, markerCase) || text.front() == u' ' || text.back() == u' ')
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSpecial(text, i, specials))
            return false;
    }
    return true;
}

QString encodeWith(const QString &text, QStringView specials, Qt::CaseSensitivity markerCase)
{
    if (canStoreAsIs(text, specials, markerCase))
        return text;
    QString result = kMarker.toString();
    result.reserve(kMarker.size() + text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isSpecial(text, i, specials) || c == u'%' || (c == u' ' && i == text.size() - 1))
            result += QStringLiteral("%%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            result += text[i];
    }
    return result;
}

// The code unit of an escape "%XXXX" at i, when there is one.
std::optional<char16_t> escapeAt(QStringView text, qsizetype i)
{
    if (text[i] != u'%' || i + 4 >= text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype k = 1; k <= 4; ++k) {
        const int digit = IntegerText::hexDigitValue(text[i + k]);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return char16_t(value);
}

// Each invalid sequence becomes one U+FFFD, an unfinished one at the end too, and a leading
// U+FEFF stays: the text is part of a line, not a file.
QString fromUtf8(const char *data, qsizetype size)
{
    if (size > std::numeric_limits<int32_t>::max())
        return QString::fromUtf8(data, size);
    QString text(size, Qt::Uninitialized); // never more code units than bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(text.data()), int32_t(text.size()), &length, data,
                         int32_t(size), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return QString::fromUtf8(data, size);
    text.truncate(length);
    return text;
}

constexpr bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

constexpr bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// A change of a file's bytes: those from `from` to `to` give way to `bytes`.
struct Splice
{
    qsizetype from = 0;
    qsizetype to = 0;
    QByteArray bytes;
};

// The settings file as its own bytes. Lines are found where they stand, so a write replaces the
// bytes of one line, or adds lines, and every other byte stays as it is: lines the store does not
// take for a section or a key (no "=", a "[" without "]", NUL bytes, stray bytes) included. The
// byte-order mark chooses the encoding (UTF-16 LE or BE, else UTF-8) and stays, and added lines
// take the file's first line end.
//
// A line is, after blanks and tabs: empty; a comment (";" or "#"); a section "[name]", blanks
// around the name dropped and anything after "]" ignored; or a key "name=value", blanks around
// the name and the value dropped, the name not empty. Keys before the first section belong to
// the section of the empty name. A section that stands twice is one section, and of a key that
// stands twice in it the first counts.
class IniText
{
public:
    explicit IniText(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        if (m_bytes.startsWith("\xFF\xFE")) {
            m_form = Form::Utf16LE;
            m_markSize = 2;
        } else if (m_bytes.startsWith("\xFE\xFF")) {
            m_form = Form::Utf16BE;
            m_markSize = 2;
        } else if (m_bytes.startsWith("\xEF\xBB\xBF")) {
            m_markSize = 3;
        }
        m_unitSize = m_form == Form::Utf8 ? 1 : 2;
        // An odd last byte of UTF-16 is no code unit: it stays after the last line.
        m_units = (m_bytes.size() - m_markSize) / m_unitSize;
        parse();
    }

    // The stored text of the key, decoded; nothing when the key is not found.
    [[nodiscard]] std::optional<QString> value(const QString &section, const QString &key) const
    {
        const qsizetype found =
            findKey(unitsOf(IniFile::encodeName(section)), unitsOf(IniFile::encodeName(key)));
        if (found < 0)
            return std::nullopt;
        const Line &line = m_lines[found];
        return IniFile::decode(text(line.valueBegin, line.valueEnd));
    }

    [[nodiscard]] const QByteArray &bytes() const noexcept { return m_bytes; }

    // The change that sets the key to the value: its first occurrence changed in place, or a line
    // added after the last key of the section's first occurrence, or the section added at the end.
    [[nodiscard]] Splice settingValue(const QString &section, const QString &key, const QString &value) const
    {
        const QString sectionName = IniFile::encodeName(section);
        const QString keyName = IniFile::encodeName(key);
        const QString stored = IniFile::encode(value);
        const qsizetype found = findKey(unitsOf(sectionName), unitsOf(keyName));
        if (found >= 0)
            return replaced(m_lines[found].valueBegin, m_lines[found].end, stored);
        const QString keyLine = keyName + u'=' + stored;
        const qsizetype after = lastLineOfSection(unitsOf(sectionName));
        if (after >= 0) {
            const Line &line = m_lines[after];
            if (line.next > line.end)
                return replaced(line.next, line.next, keyLine + m_lineEnd);
            return replaced(line.end, line.end, m_lineEnd + keyLine);
        }
        const bool endsOpen = !m_lines.isEmpty() && m_lines.back().next == m_lines.back().end;
        return replaced(m_units, m_units,
                        (endsOpen ? m_lineEnd : QString()) + u'[' + sectionName + u']' + m_lineEnd + keyLine +
                            m_lineEnd);
    }

private:
    enum class Form
    {
        Utf8,
        Utf16LE,
        Utf16BE,
    };
    enum class Kind
    {
        Other,
        Section,
        Key,
    };
    // Positions count code units after the mark: bytes in UTF-8, pairs of bytes in UTF-16.
    struct Line
    {
        Kind kind = Kind::Other;
        qsizetype section = -1; // the line of the section it belongs to; -1 before the first
        qsizetype nameBegin = 0;
        qsizetype nameEnd = 0;
        qsizetype valueBegin = 0;
        qsizetype valueEnd = 0;
        qsizetype end = 0;  // where its line end begins
        qsizetype next = 0; // where the next line begins
    };

    [[nodiscard]] char16_t unit(qsizetype i) const
    {
        const auto byte = [this](qsizetype k) { return char16_t(uchar(m_bytes[m_markSize + k])); };
        switch (m_form) {
        case Form::Utf16LE:
            return char16_t(byte(2 * i) | byte(2 * i + 1) << 8);
        case Form::Utf16BE:
            return char16_t(byte(2 * i) << 8 | byte(2 * i + 1));
        case Form::Utf8:
            break;
        }
        return byte(i);
    }

    [[nodiscard]] QString text(qsizetype begin, qsizetype end) const
    {
        if (m_form == Form::Utf8)
            return fromUtf8(m_bytes.constData() + m_markSize + begin, end - begin);
        QString result(end - begin, Qt::Uninitialized);
        for (qsizetype i = begin; i < end; ++i)
            result[i - begin] = QChar(unit(i));
        return result;
    }

    // The units from `begin` to `end` replaced by the text.
    [[nodiscard]] Splice replaced(qsizetype begin, qsizetype end, QStringView text) const
    {
        QByteArray encoded;
        if (m_form == Form::Utf8) {
            encoded = text.toUtf8();
        } else {
            encoded.reserve(2 * text.size());
            for (const QChar c : text) {
                const char high = char(c.unicode() >> 8);
                const char low = char(c.unicode() & 0xFF);
                encoded.append(m_form == Form::Utf16LE ? low : high);
                encoded.append(m_form == Form::Utf16LE ? high : low);
            }
        }
        return {m_markSize + begin * m_unitSize, m_markSize + end * m_unitSize, encoded};
    }

    // The code units of the text in the file's encoding.
    [[nodiscard]] QString unitsOf(const QString &text) const
    {
        return m_form == Form::Utf8 ? QString::fromLatin1(text.toUtf8()) : text;
    }

    // Names are compared as they are stored, regardless of ASCII letter case only: a name with
    // bytes that are no UTF-8 is no name the program asks for.
    [[nodiscard]] bool lineNames(qsizetype line, QStringView units) const
    {
        if (line < 0)
            return units.isEmpty();
        const Line &named = m_lines[line];
        if (named.nameEnd - named.nameBegin != units.size())
            return false;
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        for (qsizetype i = 0; i < units.size(); ++i) {
            if (lower(unit(named.nameBegin + i)) != lower(units[i].unicode()))
                return false;
        }
        return true;
    }

    [[nodiscard]] qsizetype findKey(QStringView section, QStringView key) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].kind == Kind::Key && lineNames(m_lines[i].section, section) && lineNames(i, key))
                return i;
        }
        return -1;
    }

    // The line after which a new key of the section goes: the last key of the section's first
    // occurrence, else its own line; -1 when the section is not in the file.
    [[nodiscard]] qsizetype lastLineOfSection(QStringView section) const
    {
        qsizetype first = -2; // the line of the section's first occurrence; -1 before any section
        qsizetype last = -1;
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Line &line = m_lines[i];
            if (first == -2) {
                if (line.kind == Kind::Section && lineNames(i, section)) {
                    first = i;
                    last = i;
                } else if (line.kind == Kind::Key && line.section == -1 && section.isEmpty()) {
                    first = -1;
                    last = i;
                }
            } else if (line.kind == Kind::Key && line.section == first) {
                last = i;
            }
        }
        return last;
    }

    void parse()
    {
        qsizetype section = -1;
        for (qsizetype begin = 0; begin < m_units;) {
            qsizetype end = begin;
            while (end < m_units && !isLineEnd(unit(end)))
                ++end;
            qsizetype next = end;
            if (next < m_units)
                next += unit(next) == u'\r' && next + 1 < m_units && unit(next + 1) == u'\n' ? 2 : 1;
            if (m_lineEnd.isEmpty() && next > end)
                m_lineEnd = text(end, next);
            Line line = parseLine(begin, end);
            line.section = section;
            line.end = end;
            line.next = next;
            if (line.kind == Kind::Section)
                section = m_lines.size();
            m_lines.append(line);
            begin = next;
        }
        if (m_lineEnd.isEmpty())
            m_lineEnd = QStringLiteral("\n");
    }

    [[nodiscard]] Line parseLine(qsizetype begin, qsizetype end) const
    {
        Line line;
        const auto skipBlanks = [&](qsizetype p) {
            while (p < end && isBlank(unit(p)))
                ++p;
            return p;
        };
        const auto trimBlanks = [&](qsizetype from, qsizetype to) {
            while (to > from && isBlank(unit(to - 1)))
                --to;
            return to;
        };
        const auto find = [&](qsizetype p, char16_t c) {
            while (p < end && unit(p) != c)
                ++p;
            return p;
        };
        const qsizetype start = skipBlanks(begin);
        if (start == end || unit(start) == u';' || unit(start) == u'#')
            return line;
        if (unit(start) == u'[') {
            line.nameBegin = skipBlanks(start + 1);
            const qsizetype close = find(line.nameBegin, u']');
            if (close < end) {
                line.kind = Kind::Section;
                line.nameEnd = trimBlanks(line.nameBegin, close);
            }
            return line;
        }
        const qsizetype equals = find(start, u'=');
        line.nameBegin = start;
        line.nameEnd = trimBlanks(start, equals);
        if (equals < end && line.nameEnd > start) {
            line.kind = Kind::Key;
            line.valueBegin = skipBlanks(equals + 1);
            line.valueEnd = trimBlanks(line.valueBegin, end);
        }
        return line;
    }

    QByteArray m_bytes;
    Form m_form = Form::Utf8;
    qsizetype m_markSize = 0;
    qsizetype m_unitSize = 1;
    qsizetype m_units = 0;
    QList<Line> m_lines;
    QString m_lineEnd;
};

} // namespace

QString IniFile::encode(const QString &value)
{
    return encodeWith(value, {}, Qt::CaseSensitive);
}

QString IniFile::encodeName(const QString &name)
{
    return encodeWith(name, kNameSpecials, Qt::CaseInsensitive);
}

QString IniFile::decode(const QString &stored)
{
    if (!stored.startsWith(kMarker))
        return stored;
    const QStringView body = QStringView(stored).mid(kMarker.size());
    QString result;
    result.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (const auto unit = escapeAt(body, i)) {
            result += QChar(*unit);
            i += 4;
        } else {
            result += body[i];
        }
    }
    return result;
}

std::optional<QString> IniFile::storedString(const QString &section, const QString &key) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const RegularFileContent content = readRegularFile(m_path);
    if (!content.bytes)
        return std::nullopt;
    std::optional<QString> value = IniText(*content.bytes).value(section, key);
    if (value)
        value->truncate(kMaxReadLength);
    return value;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return storedString(section, key).value_or(defaultValue.left(kMaxReadLength));
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const auto fail = [this](const QString &reason) {
        return EIniFileException(
            QStringLiteral("Impossible d'écrire dans %1. %2").arg(m_path, withoutTrailingStops(reason)));
    };

    if (m_path.isEmpty())
        throw fail(systemErrorText(ENOENT));
    const RegularFileContent current = readRegularFile(m_path);
    // Rewriting a file we could not read would lose everything else it holds; a pipe or a device
    // in its place is not ours to replace.
    if (!current.bytes && current.error != ENOENT)
        throw fail(current.error != 0 ? systemErrorText(current.error) : notRegularFileText());
    const IniText former(current.bytes.value_or(QByteArray()));
    const Splice change = former.settingValue(section, key, value);

    ReplacingFile file(m_path);
    if (const ReplacingFile::Failure failure = file.open())
        throw fail(*failure);
    // The former bytes around the change are written as they are, never copied.
    for (const QByteArrayView piece :
         {QByteArrayView(former.bytes()).first(change.from), QByteArrayView(change.bytes),
          QByteArrayView(former.bytes()).sliced(change.to)}) {
        if (const ReplacingFile::Failure failure = file.write(piece))
            throw fail(*failure);
    }
    if (const ReplacingFile::Failure failure = file.commit())
        throw fail(*failure);
}
