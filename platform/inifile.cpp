#include "inifile.h"

#include "exception.h"
#include "integertext.h"

#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <SimpleIni.h>
#include <string>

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

// SimpleIni with the behaviour the settings rely on: names without case, "key=value" lines,
// no multi-line values (their end line can be faked by a value), no quote stripping.
class Store
{
public:
    Store()
    {
        m_ini.SetSpaces(false);
        m_ini.SetMultiLine(false);
        m_ini.SetQuotes(false);
        m_ini.SetMultiKey(false);
    }

    [[nodiscard]] bool load(const QByteArray &data)
    {
        return m_ini.LoadData(data.constData(), std::size_t(data.size())) >= 0;
    }

    [[nodiscard]] std::optional<QString> value(const QString &section, const QString &key) const
    {
        const char *found =
            m_ini.GetValue(storedName(section).constData(), storedName(key).constData(), nullptr);
        if (!found)
            return std::nullopt;
        // fromUtf8 would drop a leading U+FEFF that belongs to the value.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return IniFile::decode(decoder(QByteArrayView(found)));
    }

    [[nodiscard]] bool setValue(const QString &section, const QString &key, const QString &value)
    {
        return m_ini.SetValue(storedName(section).constData(), storedName(key).constData(),
                              IniFile::encode(value).toUtf8().constData()) >= 0;
    }

    [[nodiscard]] std::optional<std::string> save() const
    {
        std::string text;
        // A file that began with a UTF-8 byte-order mark keeps it.
        if (m_ini.Save(text, m_ini.IsUnicode()) < 0)
            return std::nullopt;
        return text;
    }

private:
    static QByteArray storedName(const QString &name)
    {
        return encodeWith(name, kNameSpecials, Qt::CaseInsensitive).toUtf8();
    }

    CSimpleIniA m_ini;
};

} // namespace

QString IniFile::encode(const QString &value)
{
    return encodeWith(value, {}, Qt::CaseSensitive);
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
    QFile file(m_path);
    // Only a regular file is read: a pipe or a device could block the window or never end.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    Store store;
    if (file.error() != QFileDevice::NoError || !store.load(data))
        return std::nullopt;
    std::optional<QString> value = store.value(section, key);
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
    const auto fail = [this] {
        return EIniFileException(QStringLiteral("Impossible d'écrire dans %1").arg(m_path));
    };

    if (m_path.isEmpty())
        throw fail();
    QByteArray existing;
    QFile current(m_path);
    if (current.exists()) {
        // A pipe or a device in its place is not ours to read or replace.
        if (!QFileInfo(m_path).isFile())
            throw fail();
        // Rewriting a file we could not read would lose everything else it holds.
        if (!current.open(QIODevice::ReadOnly))
            throw fail();
        existing = current.readAll();
        if (current.error() != QFileDevice::NoError)
            throw fail();
        current.close();
    }

    Store store;
    if (!store.load(existing) || !store.setValue(section, key, value))
        throw fail();
    const auto text = store.save();
    if (!text)
        throw fail();

    QSaveFile file(m_path);
    // Unbuffered, so that write() reports a failure: a buffered QSaveFile writes in commit(), whose
    // failed flush Qt 6.4 does not report, and a truncated file would replace the settings.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail();
    if (file.write(text->data(), qint64(text->size())) != qint64(text->size())) {
        file.cancelWriting();
        throw fail();
    }
    if (!file.commit())
        throw fail();
}
