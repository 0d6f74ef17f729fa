// Fuzzes the settings store: reads from a file of any content, and a write of any value followed
// by its read.
//
// Input (taken apart by libFuzzer's FuzzedDataProvider): a byte of flags, the file's former
// content, a section and a key name, and the value. The flags choose whether the file exists,
// whether the names are fuzzed or the program's own, whether the value's bytes are UTF-8 (invalid
// parts read as U+FFFD) or UTF-16 code units (unpaired surrogates included), and add to the value
// the marker of the stored form, blanks around it, line breaks with "[x]" and "a=b", a leading
// U+FEFF, or repeat it past the length a read gives.
//
// Properties:
// - a read from any file gives a value of at most 2047 code units and raises nothing;
// - the stored form of a value holds no control character or other line break, no unpaired
//   surrogate, begins and ends with no blank, and decodes to the value;
// - a write into any former file succeeds, and the value reads back unchanged (cut to 2047 code
//   units as every read is);
// - seen by the INI parser itself, the write changed or added one key at most, the one written
//   (its stored names decode to the names written, ASCII letter case aside), and every other
//   section and key keeps its value. This holds for a former file that the parser itself writes
//   back as it read it: a malformed line, such as a "[" without its "]", may come back as other
//   lines through the parser alone, and such a file is left out of this check.
#include "fuzzsupport.h"
#include "inifile.h"
#include "mq32_ini.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <QFile>
#include <QStringDecoder>
#include <SimpleIni.h>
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

struct RawKey
{
    std::string section;
    std::string key;
    std::string value;
};

std::string asciiLower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// The INI parser set up as the settings store sets it up.
void parse(CSimpleIniA &ini, const QByteArray &bytes)
{
    ini.SetSpaces(false);
    ini.SetMultiLine(false);
    ini.SetQuotes(false);
    ini.SetMultiKey(false);
    if (ini.LoadData(bytes.constData(), std::size_t(bytes.size())) < 0)
        fuzzFail(__FILE__, __LINE__, "the INI parser takes the file");
}

// Where a section itself stands among the keys: no key name holds a line break.
const std::string kSectionItself = "\n\n";

// Every section and key of the file as the INI parser sees it, under its names without ASCII
// letter case; a section also stands for itself, so that an empty one counts too.
std::map<std::string, RawKey> keysOf(const QByteArray &bytes)
{
    CSimpleIniA ini;
    parse(ini, bytes);
    std::map<std::string, RawKey> keys;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto &section : sections) {
        keys[asciiLower(section.pItem) + kSectionItself] = RawKey{section.pItem, {}, {}};
        CSimpleIniA::TNamesDepend names;
        ini.GetAllKeys(section.pItem, names);
        for (const auto &name : names) {
            const RawKey key{section.pItem, name.pItem, ini.GetValue(section.pItem, name.pItem, "")};
            keys[asciiLower(key.section) + '\n' + asciiLower(key.key)] = key;
        }
    }
    return keys;
}

bool operator==(const RawKey &a, const RawKey &b)
{
    return a.section == b.section && a.key == b.key && a.value == b.value;
}

// Whether the parser reads back what it writes for this file. A malformed line, such as a "["
// without its "]", can come back as other lines: such files are the parser's own matter.
bool parserKeepsKeys(const QByteArray &bytes)
{
    CSimpleIniA ini;
    parse(ini, bytes);
    std::string saved;
    ini.Save(saved, ini.IsUnicode());
    return keysOf(QByteArray::fromStdString(saved)) == keysOf(bytes);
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

// UTF-8 as it stands: QString::fromUtf8 would drop a leading U+FEFF.
QString fromUtf8KeepingMark(const std::string &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool sameNameIgnoringAsciiCase(const std::string &stored, const QString &name)
{
    return asciiLower(IniFile::decode(fromUtf8KeepingMark(stored)).toStdString()) ==
           asciiLower(name.toStdString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    const std::string former = input.ConsumeRandomLengthString(4096);
    const std::string sectionBytes = input.ConsumeRandomLengthString(64);
    const std::string keyBytes = input.ConsumeRandomLengthString(64);
    const QString section =
        flags & FuzzedNames ? textOf(sectionBytes, flags & Utf16Value) : QStringLiteral("FICHIER");
    // An empty key name is left out: its line "=value" is no key to the INI parser.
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
    const QByteArray formerBytes(former.data(), qsizetype(former.size()));
    if (flags & NoFile)
        QFile::remove(path);
    else
        writeFileBytes(path, formerBytes);

    FUZZ_CHECK(IniReadString(section, key, QStringLiteral("défaut"), path).size() <= IniFile::kMaxReadLength);
    FUZZ_CHECK(IniReadString(section, QString(), QString(), path).size() <= IniFile::kMaxReadLength);

    const auto before = keysOf(flags & NoFile ? QByteArray() : formerBytes);
    IniWriteString(section, key, value, path);
    FUZZ_CHECK_EQUAL(IniReadString(section, key, QStringLiteral("défaut"), path),
                     value.left(IniFile::kMaxReadLength));

    if (!parserKeepsKeys(formerBytes))
        return 0;
    const auto after = keysOf(readFileBytes(path));
    for (const auto &[name, kept] : before) {
        if (after.count(name) != 1)
            fuzzFail(__FILE__, __LINE__, "every former section and key stays",
                     QStringLiteral("lost: [%1] %2\nformer file: %3\nfile after: %4")
                         .arg(describe(fromUtf8KeepingMark(kept.section)),
                              describe(fromUtf8KeepingMark(kept.key)), describe(formerBytes),
                              describe(readFileBytes(path))));
    }
    int changed = 0;
    for (const auto &[name, stored] : after) {
        const auto was = before.find(name);
        if (was != before.end() && was->second.value == stored.value)
            continue;
        const bool sectionItself = name.ends_with(kSectionItself);
        changed += sectionItself ? 0 : 1;
        if (!sameNameIgnoringAsciiCase(stored.section, section) ||
            (!sectionItself && !sameNameIgnoringAsciiCase(stored.key, key)))
            fuzzFail(__FILE__, __LINE__, "only the key written changes",
                     QStringLiteral("changed: [%1] %2=%3\nwritten: [%4] %5\nformer file: %6")
                         .arg(describe(fromUtf8KeepingMark(stored.section)),
                              describe(fromUtf8KeepingMark(stored.key)),
                              describe(fromUtf8KeepingMark(stored.value)), describe(section), describe(key),
                              describe(formerBytes)));
    }
    FUZZ_CHECK(changed <= 1);
    return 0;
}
