/*
 * Writes dates with the separator of the user's date format: format replaces the day, month and
 * year tokens and puts dateSeparator's answer for each "/". That answer comes from the locale's
 * D_FMT, or from the format set by overrideLocaleFormat, and is kept only when it is one
 * character.
 */
#include "dateformat.h"

#include <langinfo.h>
#include <QStringList>

namespace {

std::optional<QByteArray> &localeFormatOverride()
{
    static std::optional<QByteArray> format;
    return format;
}

QByteArray localeFormat()
{
    if (const auto &format = localeFormatOverride())
        return *format;
    return QByteArray(::nl_langinfo(D_FMT));
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString DateFormat::format(QDate date, const QString &pattern)
{
    const QString separator = dateSeparator();
    QString result;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        // Tokens are tried in this order at each position, so a lone "d", "m" or "y" is copied as
        // it stands; day 5 and month 3 in "dd/mm" with "." as separator give "05.03".
        if (rest.startsWith(u"yyyy")) {
            result += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (rest.startsWith(u"dd")) {
            result += twoDigits(date.day());
            i += 2;
        } else if (rest.startsWith(u"mm")) {
            result += twoDigits(date.month());
            i += 2;
        } else {
            result += rest.front() == u'/' ? separator : QString(rest.front());
            ++i;
        }
    }
    return result;
}

QString DateFormat::dateSeparator()
{
    const auto separator = separatorInLocaleFormat(localeFormat());
    if (!separator || separator->size() > 1)
        return QStringLiteral("/");
    return *separator;
}

std::optional<QString> DateFormat::separatorInLocaleFormat(const QByteArray &localeFormat)
{
    // Split the format into the fields ("%" directives, with their flags, widths and modifiers) and the
    // texts between them.
    const QString format = QString::fromLocal8Bit(localeFormat);
    QStringList gaps;
    QString text;
    int fields = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            text += format[i];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == u'%') {
            text += u'%';
            continue;
        }
        // Flags, widths and E/O modifiers are skipped here, and the loop's ++i passes over the
        // conversion letter; "%%" is text, not a field.
        while (i < format.size() && QStringView(u"-_^#EO0123456789").contains(format[i]))
            ++i;
        // Text before the first field is dropped and text after the last is never appended, so
        // three fields give two gaps: "%d.%m.%Y" gives ".".
        if (fields > 0)
            gaps.append(text);
        text.clear();
        ++fields;
    }
    // The count is tested first, so gaps[1] is read only when it exists; "%d%m%Y" gives an empty
    // separator.
    if (fields != 3 || gaps[0] != gaps[1])
        return std::nullopt;
    return gaps[0];
}

void DateFormat::overrideLocaleFormat(std::optional<QByteArray> localeFormat)
{
    localeFormatOverride() = std::move(localeFormat);
}
