// Dates written in a date pattern with the user's date separator, as the window caption shows
// the executable's date.
#pragma once

#include <optional>
#include <QByteArray>
#include <QDate>
#include <QString>

class DateFormat
{
public:
    // The date in the pattern: "dd" the day and "mm" the month, two digits each, "yyyy" the year
    // in four digits, "/" the date separator; every other character stands as it is.
    [[nodiscard]] static QString format(QDate date, const QString &pattern);

    // What "/" becomes: the separator of the user's date format (LC_TIME) when it is one
    // character, nothing when the format has none, "/" when it is longer or cannot be told.
    [[nodiscard]] static QString dateSeparator();
    // The text between the day, month and year fields of a date format in the form of
    // nl_langinfo(D_FMT); nothing when the fields are not three or their separators differ.
    [[nodiscard]] static std::optional<QString> separatorInLocaleFormat(const QByteArray &localeFormat);
    // Makes dateSeparator() read this date format in place of the locale's; nothing brings the
    // locale's back.
    static void overrideLocaleFormat(std::optional<QByteArray> localeFormat);
};
