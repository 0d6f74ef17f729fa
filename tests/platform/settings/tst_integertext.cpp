/*
 * Checks IntegerText's parsing of integer text through its three entry points. parse gives an
 * empty optional on bad text, toIntDefault gives the caller's fallback, and toInt throws
 * EConvertError. One table of rows drives parse, so each row is checked against all three at once.
 * Decimal text must fit a 32-bit int. Hexadecimal text, after 0x, 0X, $, x or X, takes up to eight
 * significant digits and wraps as two's complement.
 */
#include "exception.h"
#include "integertext.h"

#include <QTest>

class TestIntegerText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        // Invalid rows carry 0 as their value, and it is never compared: for them only the
        // fallback of toIntDefault is checked.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");

        QTest::addRow("plain") << "433" << true << 433;
        QTest::addRow("plus sign") << "+5" << true << 5;
        QTest::addRow("minus sign") << "-7" << true << -7;
        QTest::addRow("zero") << "0" << true << 0;
        QTest::addRow("minus zero") << "-0" << true << 0;
        QTest::addRow("leading zeros") << "007" << true << 7;
        // Only spaces may come before the sign or the digits; the tab, trailing-blank and
        // blank-after-sign rows below are refused.
        QTest::addRow("leading blanks") << "   42" << true << 42;
        QTest::addRow("blanks before sign") << "  -42" << true << -42;
        QTest::addRow("0x") << "0x1F" << true << 31;
        QTest::addRow("0X mixed case") << "0X1f" << true << 31;
        QTest::addRow("dollar") << "$1F" << true << 31;
        QTest::addRow("x") << "x1F" << true << 31;
        QTest::addRow("X") << "X1f" << true << 31;
        QTest::addRow("largest") << "2147483647" << true << 2147483647;
        QTest::addRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::addRow("largest, leading zeros") << "0002147483647" << true << 2147483647;
        // Eight hex digits are taken as a bit pattern: 0xFFFFFFFF read as a 32-bit int is -1, and
        // the minus sign then negates that to 1.
        QTest::addRow("eight F") << "$FFFFFFFF" << true << -1;
        QTest::addRow("minus eight F") << "-$FFFFFFFF" << true << 1;
        QTest::addRow("minus hex") << "-$10" << true << -16;
        QTest::addRow("sign bit") << "$80000000" << true << int(-2147483648LL);
        // Negating -2147483648 does not fit an int, so the result wraps back to -2147483648.
        QTest::addRow("minus sign bit wraps") << "-$80000000" << true << int(-2147483648LL);
        // Only significant digits count against the limit of eight: nine digits with leading zeros
        // still parse, while $100000000 below is refused.
        QTest::addRow("hex leading zeros do not count") << "0x000000001" << true << 1;
        QTest::addRow("hex zero") << "$0" << true << 0;

        QTest::addRow("letter after digits") << "12a" << false << 0;
        // Decimal text does not wrap: one past either end of the int range is refused.
        QTest::addRow("above largest") << "2147483648" << false << 0;
        QTest::addRow("below smallest") << "-2147483649" << false << 0;
        QTest::addRow("nine hex digits") << "$100000000" << false << 0;
        QTest::addRow("prefix without digits") << "0x" << false << 0;
        QTest::addRow("dollar alone") << "$" << false << 0;
        QTest::addRow("empty") << "" << false << 0;
        QTest::addRow("blanks alone") << "   " << false << 0;
        QTest::addRow("lone sign") << "-" << false << 0;
        QTest::addRow("two signs") << "+-1" << false << 0;
        QTest::addRow("blank after sign") << "- 1" << false << 0;
        QTest::addRow("trailing blank") << "10 " << false << 0;
        QTest::addRow("tab is no blank") << "\t1" << false << 0;
        QTest::addRow("decimal point") << "1.0" << false << 0;
        QTest::addRow("word") << "oui" << false << 0;
        QTest::addRow("sign after prefix") << "0x-1" << false << 0;
        QTest::addRow("zero before dollar") << "0$1" << false << 0;
        QTest::addRow("hex letter in decimal") << "1F" << false << 0;
        // Only ASCII digits count, so digits from other scripts are refused.
        QTest::addRow("non-ASCII digit") << QString::fromUtf8("\u0663") << false << 0;
        QTest::addRow("full-width digit") << QString::fromUtf8("\uFF11") << false << 0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);

        const auto parsed = IntegerText::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // No valid row expects 12345, so a fallback given where a value was due shows up.
        QCOMPARE(IntegerText::toIntDefault(text, 12345), valid ? value : 12345);
        if (valid) {
            QCOMPARE(*parsed, value);
            QCOMPARE(IntegerText::toInt(text), value);
        }
    }

    void toIntRaisesConvertErrorWithTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The message puts two single quotes on each side of the unchanged text, even when the
        // text is empty or ends in a blank.
        QTest::addRow("trailing blank") << "10 "
                                        << "''10 '' n'est pas une valeur entière valide";
        QTest::addRow("empty") << ""
                               << "'''' n'est pas une valeur entière valide";
        // %1 comes out as written, so the text is not taken as a format argument.
        QTest::addRow("percent kept") << "%1"
                                      << "''%1'' n'est pas une valeur entière valide";
    }

    void toIntRaisesConvertErrorWithTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            (void)IntegerText::toInt(text);
            // Reached only when toInt returns instead of throwing.
            QFAIL("no exception");
        } catch (const EConvertError &error) {
            QCOMPARE(error.message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestIntegerText)
#include "tst_integertext.moc"
