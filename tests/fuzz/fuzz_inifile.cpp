// Fuzzes the settings store: reads from a file of any content, and a write of any value followed
// by its read.
//
// Input (taken apart by libFuzzer's FuzzedDataProvider): a byte of flags, a byte that chooses the
// form of the former file, the former content, a section and a key name, and the value. The flags
// choose whether the file exists, whether the names are fuzzed or the program's own, whether the
// value's bytes are UTF-8 (invalid parts read as U+FFFD) or UTF-16 code units (unpaired surrogates
// included), and add to the value the marker of the stored form, blanks around it, line breaks
// with "[x]" and "a=b", a leading U+FEFF, or repeat it past the length a read gives. The form
// byte keeps the former content as it is, or gives it a UTF-8 mark, or makes it UTF-16 LE or BE
// with its mark (each byte one code unit), with or without an odd last byte.
//
// Properties:
// - a read from any file gives a value of at most 2047 code units and raises nothing;
// - the stored form of a value holds no control character or other line break, no unpaired
//   surrogate, begins and ends with no blank, and decodes to the value;
// - a write into any former file succeeds, and the value reads back unchanged (cut to 2047 code
//   units as every read is);
// - a write changes only its key, on any file: the bytes before and after differ in one place;
//   the lines differ by one line of that key changed, or by its line (and its section's) added;
//   and, read by a reference reader written apart from the store, every other section and key
//   keeps its value (of a key that stands twice, the first counts) and no other appears.
#include "fuzzsupport.h"
#include "inifile.h"
#include "mq32_ini.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <set>
#include <string>

namespace {

enum Flag : std::uint8_t
{
    NoFile = 1,
    FuzzedNames = 2,
    Utf16Value = 4,
    MarkerFirst = 8,
    BlanksAround = 16,
    LineBreaks = 32,
    MarkFirst = 64,
    LongValue = 128,
};

enum Form : std::uint8_t
{
    AsItIs = 0,
    Utf8Mark = 1,
    Utf16LE = 2,
    Utf16BE = 3,
    OddByte = 4, // with UTF-16: one byte more
};

QByteArray formerFile(const std::string &content, std::uint8_t form)
{
    const QByteArray bytes(content.data(), qsizetype(content.size()));
    switch (form & 3) {
    case Utf8Mark:
        return "\xEF\xBB\xBF" + bytes;
    case Utf16LE:
    case Utf16BE: {
        QByteArray wide = (form & 3) == Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
        for (const char c : bytes) {
            wide.append((form & 3) == Utf16LE ? c : '\0');
            wide.append((form & 3) == Utf16LE ? '\0' : c);
        }
        return form & OddByte ? wide + 'A' : wide;
    }
    default:
        return bytes;
    }
}

// The reference reader. The file's text is its code units after the mark (bytes, or pairs of
// bytes for UTF-16), each as one QChar, undecoded; its lines end at CR LF, CR or LF.
struct UnitText
{
    QByteArray mark;
    bool utf16 = false;
    QString units;
};

UnitText unitsOf(const QByteArray &file)
{
    UnitText text;
    const bool le = file.startsWith("\xFF\xFE");
    text.utf16 = le || file.startsWith("\xFE\xFF");
    text.mark = text.utf16 ? file.left(2) : file.startsWith("\xEF\xBB\xBF") ? file.left(3) : QByteArray();
    const QByteArray body = file.mid(text.mark.size());
    if (!text.utf16)
        return {text.mark, false, QString::fromLatin1(body)};
    for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
        const auto first = uchar(body[i]);
        const auto second = uchar(body[i + 1]);
        text.units += QChar(char16_t(le ? first | second << 8 : first << 8 | second));
    }
    return text;
}

QStringList linesOf(const QString &units)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i] != u'\r' && units[i] != u'\n')
            continue;
        lines.append(units.mid(start, i - start));
        if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < units.size())
        lines.append(units.mid(start)); // the last line has no line end
    return lines;
}

struct ReferenceLine
{
    enum Kind
    {
        Other,
        Section,
        Key
    } kind = Other;
    QString name;
    QString value;
};

ReferenceLine readLine(const QString &line)
{
    static const QRegularExpression other(QStringLiteral("^[ \t]*(\\z|;|#)"));
    static const QRegularExpression sectionStart(QStringLiteral("^[ \t]*\\["));
    static const QRegularExpression section(QStringLiteral("^[ \t]*\\[[ \t]*([^\\]]*?)[ \t]*\\]"));
    static const QRegularExpression key(QStringLiteral("^[ \t]*([^=]*?)[ \t]*=[ \t]*(.*?)[ \t]*\\z"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // The patterns take valid UTF-16 only: they see each surrogate as another character.
    QString shape = line;
    for (QChar &c : shape) {
        if (c.isSurrogate())
            c = QChar(0xFFFD);
    }
    const auto captured = [&line](const QRegularExpressionMatch &match, int group) {
        return line.mid(match.capturedStart(group), match.capturedLength(group));
    };
    if (other.match(shape).hasMatch())
        return {};
    if (sectionStart.match(shape).hasMatch()) {
        const auto match = section.match(shape);
        return match.hasMatch() ? ReferenceLine{ReferenceLine::Section, captured(match, 1), {}}
                                : ReferenceLine{};
    }
    const auto match = key.match(shape);
    if (!match.hasMatch() || match.capturedLength(1) == 0)
        return {};
    return {ReferenceLine::Key, captured(match, 1), captured(match, 2)};
}

QString asciiLower(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    }
    return text;
}

struct RawKey
{
    QString section;
    QString key;
    QString value;
    bool operator==(const RawKey &) const = default;
};

// Every key of the file (its first occurrence) under its names without ASCII letter case, and
// every section; keys before the first section belong to the section of the empty name.
struct Reading
{
    std::map<QString, RawKey> keys;
    std::set<QString> sections;
};

Reading readingOf(const QByteArray &file)
{
    Reading reading;
    QString section;
    for (const QString &line : linesOf(unitsOf(file).units)) {
        const ReferenceLine read = readLine(line);
        if (read.kind == ReferenceLine::Section) {
            section = read.name;
            reading.sections.insert(asciiLower(section));
        } else if (read.kind == ReferenceLine::Key) {
            reading.sections.insert(asciiLower(section));
            reading.keys.emplace(asciiLower(section) + u'\n' + asciiLower(read.name),
                                 RawKey{section, read.name, read.value});
        }
    }
    return reading;
}

// Text as the code units of a file of that encoding, and back. UTF-8 is decoded as it stands:
// QString::fromUtf8 would drop a leading U+FEFF.
QString unitsFor(const QString &text, bool utf16)
{
    return utf16 ? text : QString::fromLatin1(text.toUtf8());
}

QString textFor(const QString &units, bool utf16)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf16 ? units : decoder.decode(units.toLatin1());
}

[[noreturn]] void writeBroke(const char *property, const QByteArray &former, const QByteArray &after,
                             const QString &section, const QString &key, int line)
{
    fuzzFail(__FILE__, line, property,
             QStringLiteral("written: [%1] %2\nformer file: %3\nfile after: %4")
                 .arg(describe(section), describe(key), describe(former), describe(after)));
}

// The properties of "a write changes only its key"; see the top of the file.
void checkOnlyItsKeyChanged(const QByteArray &former, const QByteArray &after, const QString &section,
                            const QString &key, const QString &value)
{
    const auto fail = [&](const char *property, int line) {
        writeBroke(property, former, after, section, key, line);
    };
    const UnitText before = unitsOf(former);
    const UnitText now = unitsOf(after);
    if (!former.isEmpty() && (now.mark != before.mark || now.utf16 != before.utf16))
        fail("the file keeps its mark and encoding", __LINE__);
    if (before.utf16 && former.size() % 2 == 1 && (after.size() % 2 != 1 || after.back() != former.back()))
        fail("an odd last byte of UTF-16 stays last", __LINE__);

    // One place of difference, and no line end taken away.
    qsizetype prefix = 0;
    while (prefix < before.units.size() && prefix < now.units.size() &&
           before.units[prefix] == now.units[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.units.size() - prefix && suffix < now.units.size() - prefix &&
           before.units[before.units.size() - 1 - suffix] == now.units[now.units.size() - 1 - suffix])
        ++suffix;
    const QStringView removed = QStringView(before.units).mid(prefix, before.units.size() - prefix - suffix);
    if (removed.contains(u'\n') || removed.contains(u'\r'))
        fail("no line end is taken away", __LINE__);

    // The lines: one of the key changed, or its line and its section's added.
    const QString sectionName = asciiLower(unitsFor(IniFile::encodeName(section), now.utf16));
    const QString keyName = asciiLower(unitsFor(IniFile::encodeName(key), now.utf16));
    const QStringList linesBefore = linesOf(before.units);
    const QStringList linesAfter = linesOf(now.units);
    qsizetype first = 0;
    while (first < linesBefore.size() && first < linesAfter.size() && linesBefore[first] == linesAfter[first])
        ++first;
    qsizetype last = 0;
    while (last < linesBefore.size() - first && last < linesAfter.size() - first &&
           linesBefore[linesBefore.size() - 1 - last] == linesAfter[linesAfter.size() - 1 - last])
        ++last;
    const qsizetype changedBefore = linesBefore.size() - first - last;
    const qsizetype changedAfter = linesAfter.size() - first - last;
    if (changedBefore > 1 || changedAfter > 2 || changedAfter < changedBefore)
        fail("one line changes, or up to two are added", __LINE__);
    if (changedBefore == 1 && changedAfter != 1)
        fail("a changed line is not added to", __LINE__);
    int keyLines = 0;
    int sectionLines = 0;
    for (qsizetype i = first; i < first + changedAfter; ++i) {
        const ReferenceLine line = readLine(linesAfter[i]);
        if (line.kind == ReferenceLine::Key && asciiLower(line.name) == keyName)
            ++keyLines;
        else if (line.kind == ReferenceLine::Section && asciiLower(line.name) == sectionName)
            ++sectionLines;
        else
            fail("only a line of the key written or of its section is changed or added", __LINE__);
    }
    if (changedAfter > 0 && (keyLines != 1 || sectionLines > 1))
        fail("one line of the key written, at most one of its section", __LINE__);

    // Every other key and section reads as before; the key written reads as the value.
    const Reading was = readingOf(former);
    const Reading is = readingOf(after);
    for (const QString &name : was.sections) {
        if (!is.sections.count(name))
            fail("every former section stays", __LINE__);
    }
    for (const QString &name : is.sections) {
        if (!was.sections.count(name) && name != sectionName)
            fail("no other section is added", __LINE__);
    }
    const QString written = sectionName + u'\n' + keyName;
    for (const auto &[name, raw] : is.keys) {
        const auto old = was.keys.find(name);
        if (name != written && (old == was.keys.end() || !(old->second == raw)))
            fail("only the key written changes", __LINE__);
    }
    for (const auto &[name, raw] : was.keys) {
        if (!is.keys.count(name))
            fail("every former key stays", __LINE__);
    }
    const auto stored = is.keys.find(written);
    if (stored == is.keys.end() || IniFile::decode(textFor(stored->second.value, now.utf16)) != value)
        fail("the first occurrence of the key written holds the value", __LINE__);
}

QString textOf(const std::string &bytes, bool utf16)
{
    return utf16 ? textFromUtf16LE(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size())
                 : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool isUnpairedSurrogate(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    return text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate());
}

void checkStoredForm(const QString &value)
{
    const QString stored = IniFile::encode(value);
    FUZZ_CHECK_EQUAL(IniFile::decode(stored), value);
    if (stored.isEmpty())
        return;
    FUZZ_CHECK(stored.front() != u' ' && stored.back() != u' ');
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const char16_t c = stored[i].unicode();
        FUZZ_CHECK(c >= 0x20 && c != 0x85 && c != 0x2028 && c != 0x2029);
        FUZZ_CHECK(!isUnpairedSurrogate(stored, i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    const auto form = input.ConsumeIntegral<std::uint8_t>();
    const QByteArray former = formerFile(input.ConsumeRandomLengthString(4096), form);
    const std::string sectionBytes = input.ConsumeRandomLengthString(64);
    const std::string keyBytes = input.ConsumeRandomLengthString(64);
    const QString section =
        flags & FuzzedNames ? textOf(sectionBytes, flags & Utf16Value) : QStringLiteral("FICHIER");
    // An empty key name is left out: its line "=value" is no key.
    QString key = flags & FuzzedNames ? textOf(keyBytes, flags & Utf16Value) : QString();
    if (key.isEmpty())
        key = QStringLiteral("IMPORT");
    QString value = textOf(input.ConsumeRemainingBytesAsString(), flags & Utf16Value);
    if (flags & LineBreaks)
        value.insert(value.size() / 2, QStringLiteral("\r\n[x]\na=b\r"));
    if (flags & BlanksAround)
        value = u' ' + value + u' ';
    if (flags & LongValue)
        value = value.repeated(1 + int(IniFile::kMaxReadLength / (value.size() + 1)));
    if (flags & MarkerFirst)
        value.prepend(QStringLiteral("%PV:"));
    if (flags & MarkFirst)
        value.prepend(QChar(0xFEFF));
    checkStoredForm(value);

    const QString path = fuzzFilePath(QStringLiteral("settings.INI"));
    if (flags & NoFile)
        QFile::remove(path);
    else
        writeFileBytes(path, former);

    FUZZ_CHECK(IniReadString(section, key, QStringLiteral("défaut"), path).size() <= IniFile::kMaxReadLength);
    FUZZ_CHECK(IniReadString(section, QString(), QString(), path).size() <= IniFile::kMaxReadLength);

    IniWriteString(section, key, value, path);
    FUZZ_CHECK_EQUAL(IniReadString(section, key, QStringLiteral("défaut"), path),
                     value.left(IniFile::kMaxReadLength));
    checkOnlyItsKeyChanged(flags & NoFile ? QByteArray() : former, readFileBytes(path), section, key, value);
    return 0;
}
