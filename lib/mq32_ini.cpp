#include "mq32_ini.h"

#include "executableinfo.h"
#include "inifile.h"
#include "integertext.h"

namespace {

QString pathOrDefault(const QString &iniPath)
{
    return iniPath.isEmpty() ? DefaultIniPath() : iniPath;
}

// The position of the last character of the text that is one of the characters given; -1 if none.
qsizetype lastIndexOfAny(QStringView text, QStringView characters)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (characters.contains(text[i]))
            return i;
    }
    return -1;
}

// What ends a folder or drive name in the name rules below: "\" and ":" count as well as "/", so
// that a name holding them gives the same settings file and section on every system.
constexpr QStringView kSeparators = u"/\\:";

} // namespace

QString DefaultIniPath()
{
    try {
        const QString exePath = ExecutableInfo::path();
        if (exePath.isEmpty())
            return QString();
        // The extension starts at the last "." that comes after every separator, unless it is
        // the path's first character.
        const qsizetype last = lastIndexOfAny(exePath, u"./\\:");
        if (last > 0 && exePath[last] == u'.')
            return exePath.left(last) + QStringLiteral(".INI");
        return exePath + QStringLiteral(".INI");
    } catch (...) {
        return QString();
    }
}

QString ExeBaseName()
{
    const QString exePath = ExecutableInfo::path();
    const QString name = exePath.mid(lastIndexOfAny(exePath, kSeparators) + 1);
    // Only the last extension goes, and a name whose only "." is its first character has none.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

void IniWriteString(const QString &section, const QString &key, const QString &value, const QString &iniPath)
{
    IniFile(pathOrDefault(iniPath)).writeString(section, key, value);
}

QString IniReadString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &iniPath)
{
    return IniFile(pathOrDefault(iniPath)).readString(section, key, defaultValue);
}

std::optional<QString> IniReadStoredString(const QString &section, const QString &key, const QString &iniPath)
{
    return IniFile(pathOrDefault(iniPath)).storedString(section, key);
}

void IniWriteInteger(const QString &section, const QString &key, std::int32_t value, const QString &iniPath)
{
    IniWriteString(section, key, QString::number(value), iniPath);
}

std::int32_t IniReadInteger(const QString &section, const QString &key, std::int32_t defaultValue,
                            const QString &iniPath)
{
    return IntegerText::toIntDefault(IniReadString(section, key, QString(), iniPath), defaultValue);
}

void IniWriteBool(const QString &section, const QString &key, bool value, const QString &iniPath)
{
    IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), iniPath);
}

bool IniReadBool(const QString &section, const QString &key, bool defaultValue, const QString &iniPath)
{
    return IniReadInteger(section, key, defaultValue ? 1 : 0, iniPath) != 0;
}
