/*
 * Checks DateFormat, which takes the date separator from the locale's strftime-style date format
 * and puts it into dd/mm/yyyy patterns. A test can replace the locale format with
 * overrideLocaleFormat. cleanup puts the real locale back after every test, so no replacement
 * leaks into the next one. separatorInLocaleFormat is tried on the format text alone, and format
 * on a fixed date under a replaced format.
 */
#include "dateformat.h"

#include <QTest>

class TestDateFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { DateFormat::overrideLocaleFormat(std::nullopt); }

    void separatorOfLocaleFormat_data()
    {
        QTest::addColumn<QByteArray>("localeFormat");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("separator");
        // The separator is the text between the fields, and it is found only when every gap
        // between fields holds the same text.
        QTest::addRow("slash") << QByteArray("%d/%m/%Y") << true << "/";
        QTest::addRow("dot") << QByteArray("%d.%m.%Y") << true << ".";
        QTest::addRow("dash, year first") << QByteArray("%Y-%m-%d") << true << "-";
        QTest::addRow("two characters") << QByteArray("%Y. %m. %d.") << true << ". ";
        QTest::addRow("none") << QByteArray("%d%m%Y") << true << "";
        // Flag and modifier characters after the percent sign belong to the field, not to the
        // separator.
        QTest::addRow("flags and modifiers") << QByteArray("%-d.%Om.%EY") << true << ".";
        // %% stands for one literal percent sign, which then counts as separator text.
        QTest::addRow("percent sign") << QByteArray("%d%%%m%%%y") << true << "%";
        QTest::addRow("separators differ")
            << QByteArray("%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5") << false << "";
        // A single field leaves no gap to read a separator from, so nothing is found; an empty
        // format likewise gives nothing.
        QTest::addRow("one field") << QByteArray("%D") << false << "";
        QTest::addRow("empty") << QByteArray() << false << "";
    }

    void separatorOfLocaleFormat()
    {
        QFETCH(QByteArray, localeFormat);
        QFETCH(bool, readable);
        QFETCH(QString, separator);
        const auto found = DateFormat::separatorInLocaleFormat(localeFormat);
        QCOMPARE(found.has_value(), readable);
        if (readable)
            QCOMPARE(*found, separator);
    }

    void format_data()
    {
        QTest::addColumn<QByteArray>("localeFormat");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addRow("leading zeros") << QByteArray("%d/%m/%Y") << "dd/mm/yyyy"
                                       << "05/03/2021";
        QTest::addRow("dot separator") << QByteArray("%d.%m.%Y") << "dd/mm/yyyy"
                                       << "05.03.2021";
        // separatorInLocaleFormat reads ". " from this format, yet format falls back to the slash
        // for it.
        QTest::addRow("two-character separator gives slash") << QByteArray("%Y. %m. %d.") << "dd/mm/yyyy"
                                                             << "05/03/2021";
        // An empty separator is used as it is, so the fields run together.
        QTest::addRow("no separator") << QByteArray("%d%m%Y") << "dd/mm/yyyy"
                                      << "05032021";
        QTest::addRow("unreadable gives slash") << QByteArray("%D") << "dd/mm/yyyy"
                                                << "05/03/2021";
        // Only the slashes of the pattern are replaced; the field order and the other characters
        // of the pattern stay.
        QTest::addRow("other order and characters") << QByteArray("%d-%m-%Y") << "yyyy/mm/dd (x)"
                                                    << "2021-03-05 (x)";
    }

    void format()
    {
        QFETCH(QByteArray, localeFormat);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        DateFormat::overrideLocaleFormat(localeFormat);
        QCOMPARE(DateFormat::format(QDate(2021, 3, 5), pattern), text);
    }

    void twoDigitDayAndMonthStayAsTheyAre()
    {
        DateFormat::overrideLocaleFormat(QByteArray("%d/%m/%Y"));
        // Day 31 and month 12 already have two digits, so no zero is added.
        QCOMPARE(DateFormat::format(QDate(1999, 12, 31), "dd/mm/yyyy"), QStringLiteral("31/12/1999"));
    }

    // The tests run in the C locale, whose date format is %m/%d/%y.
    void readsTheLocaleWhenNotReplaced() { QCOMPARE(DateFormat::dateSeparator(), QStringLiteral("/")); }
};

QTEST_GUILESS_MAIN(TestDateFormat)
#include "tst_dateformat.moc"
