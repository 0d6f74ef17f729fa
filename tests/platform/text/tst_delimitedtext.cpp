/*
 * Checks DelimitedText::split, which cuts text into tokens at blanks and commas, with double
 * quotes grouping. It is tried against fixed rows and against splitByTheRule, a plain step-by-step
 * statement of the same rule, run on random text. A blank is any code unit from 1 to 32, and a NUL
 * ends the text. Moving past a character also moves past a low surrogate and any non-spacing marks
 * after it, so such units never start a token after a blank or a comma. The last test checks that
 * tokens are views into the input unless quote pairs had to be undone.
 */
#include "delimitedtext.h"

#include <QTest>
#include <random>

namespace {
// In the rows a Q stands for a double quote, so that the cases read as plainly as possible.
QString q(QString text)
{
    // Every Q becomes a quote, so rows cannot hold a Q of their own.
    return text.replace(u'Q', u'"');
}
QStringList q(QStringList texts)
{
    for (QString &text : texts)
        text = q(text);
    return texts;
}
// The split exactly as worded, one code unit and one step at a time, for comparison.
QStringList splitByTheRule(QStringView text)
{
    // Everything from the first NUL on is ignored, as if the text ended there.
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype n = nul < 0 ? text.size() : nul;
    auto isWhite = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    // A step leaves the current unit, then a low surrogate right after it, then every non-spacing
    // mark. Each unit is judged alone, so a mark outside the Basic Multilingual Plane is not
    // skipped.
    auto step = [&](qsizetype p) {
        ++p;
        if (p < n && text[p].isLowSurrogate())
            ++p;
        while (p < n && QChar::category(char32_t(text[p].unicode())) == QChar::Mark_NonSpacing)
            ++p;
        return p;
    };
    auto skipWhite = [&](qsizetype p) {
        while (p < n && isWhite(text[p]))
            p = step(p);
        return p;
    };
    QStringList tokens;
    qsizetype p = skipWhite(0);
    while (p < n) {
        // A quoted token runs to the next lone quote, and two quotes in a row stand for one; with
        // no closing quote the token runs to the end.
        if (text[p] == u'"') {
            QString token;
            ++p;
            for (;;) {
                if (p >= n)
                    break;
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        token += u'"';
                        p += 2;
                        continue;
                    }
                    // The closing quote is left with ++p, not step, so a mark right after it
                    // begins the next token.
                    ++p;
                    break;
                }
                token += text[p++];
            }
            tokens.append(token);
        } else {
            // This branch also meets a comma at once and gives an empty token; that is how ",a@b"
            // and "a , ,b" get their empty tokens.
            const qsizetype start = p;
            while (p < n && !isWhite(text[p]) && text[p] != u',')
                p = step(p);
            tokens.append(text.mid(start, p - start).toString());
        }
        p = skipWhite(p);
        // A comma that is last, but for its own marks, adds an empty last token; a comma followed
        // by blanks adds none. "a@b," gives a@b and an empty token, while "a@b, " gives a@b alone.
        if (p < n && text[p] == u',') {
            if (step(p) == n)
                tokens.append(QString());
            p = skipWhite(step(p));
        }
    }
    return tokens;
}

} // namespace

class TestDelimitedText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        const QString acute(QChar(0x0301));
        const QString nbsp(QChar(0x00A0));

        QTest::addRow("brackets and quoted blanks")
            << q("Contact (a@b), QService AQ p@q;x@y")
            << QStringList{"Contact", "(a@b)", "Service A", "p@q;x@y"};
        QTest::addRow("angle brackets") << "Jean <j@x.fr>" << QStringList{"Jean", "<j@x.fr>"};
        QTest::addRow("tab") << "a@b\tc@d" << QStringList{"a@b", "c@d"};
        QTest::addRow("run of spaces") << "a@b     c@d" << QStringList{"a@b", "c@d"};
        QTest::addRow("control characters")
            << QString("a@b") + QChar(1) + "c" + QChar(0x1F) + "d" << QStringList{"a@b", "c", "d"};
        QTest::addRow("semicolon") << "a@b;c@d" << QStringList{"a@b;c@d"};
        QTest::addRow("colon") << "to:a@b" << QStringList{"to:a@b"};
        QTest::addRow("DEL is ordinary")
            << QString("a") + QChar(0x7F) + "b" << QStringList{QString("a") + QChar(0x7F) + "b"};
        QTest::addRow("no-break space") << "a@b" + nbsp + "c" << QStringList{"a@b" + nbsp + "c"};
        QTest::addRow("ideographic space")
            << QString("a") + QChar(0x3000) + "b" << QStringList{QString("a") + QChar(0x3000) + "b"};
        QTest::addRow("comma first") << ",a@b" << QStringList{"", "a@b"};
        QTest::addRow("comma last") << "a@b," << QStringList{"a@b", ""};
        QTest::addRow("comma then blank") << "a@b, " << QStringList{"a@b"};
        QTest::addRow("two commas") << "a@b,,c@d" << QStringList{"a@b", "", "c@d"};
        QTest::addRow("commas with blanks between") << "a , ,b" << QStringList{"a", "", "b"};
        // A lone comma gives two empty tokens: one from the unquoted branch meeting it, and one
        // because it ends the text.
        QTest::addRow("comma alone") << "," << QStringList{"", ""};
        QTest::addRow("blank comma") << "a , b@c" << QStringList{"a", "b@c"};
        QTest::addRow("blank") << "a b@c" << QStringList{"a", "b@c"};
        QTest::addRow("quoted comma and space") << q("Qa@b, c@dQ") << QStringList{"a@b, c@d"};
        QTest::addRow("doubled quote inside") << q("QaQQb@cQ") << q(QStringList{"aQb@c"});
        QTest::addRow("doubled quote first") << q("QQQa@bQ") << q(QStringList{"Qa@b"});
        // Nothing needs to separate a closing quote from the next token.
        QTest::addRow("token after closing quote") << q("Qa@bQc@d") << QStringList{"a@b", "c@d"};
        QTest::addRow("two quoted") << q("QaQ QbQ") << QStringList{"a", "b"};
        QTest::addRow("quoted with blanks around") << q("  Qa bQ  ,c") << QStringList{"a b", "c"};
        // A quote opens a quoted token only at the token's start; inside a token it is an ordinary
        // character.
        QTest::addRow("quote inside a token") << q("a@bQc") << q(QStringList{"a@bQc"});
        QTest::addRow("unterminated") << q("x Qa@b c") << QStringList{"x", "a@b c"};
        QTest::addRow("unterminated at sign") << q("Q@x") << QStringList{"@x"};
        QTest::addRow("unterminated letter") << q("Qa") << QStringList{"a"};
        QTest::addRow("unterminated doubled") << q("QaQQb") << q(QStringList{"aQb"});
        QTest::addRow("unterminated ending in a pair") << q("QaQQ") << q(QStringList{"aQ"});
        QTest::addRow("empty quotes") << q("QQ") << QStringList{""};
        // A lone quote opens a token that ends with the text, so the token is empty.
        QTest::addRow("lone quote") << q("Q") << QStringList{""};
        QTest::addRow("quoted then comma at end") << q("QaQ,") << QStringList{"a", ""};
        QTest::addRow("empty") << "" << QStringList{};
        QTest::addRow("white only") << " \t\r\n " << QStringList{};
        QTest::addRow("full-width at sign")
            << QString("a") + QChar(0xFF20) + "b" << QStringList{QString("a") + QChar(0xFF20) + "b"};
        // The step past the comma also passes the mark, so the mark is not part of z@w.
        QTest::addRow("mark after comma") << "x@y," + acute + "z@w" << QStringList{"x@y", "z@w"};
        QTest::addRow("mark after space") << "x@y " + acute + "z@w" << QStringList{"x@y", "z@w"};
        QTest::addRow("mark inside") << "x" + acute + "@y" << QStringList{"x" + acute + "@y"};
        QTest::addRow("mark after comma at end") << "a," + acute << QStringList{"a", ""};
        QTest::addRow("mark after comma then blank") << "a," + acute + " " << QStringList{"a"};
        QTest::addRow("marks at start stay") << acute + acute + "a" << QStringList{acute + acute + "a"};
        QTest::addRow("mark after quote stays")
            << q("QaQ") + acute << QStringList{"a", acute}; // the quote ends the token; the mark begins one
        QTest::addRow("low surrogate after space")
            << QString("a ") + QChar(0xDC00) + "b" << QStringList{"a", "b"};
        QTest::addRow("low surrogate after comma at end")
            << QString("a,") + QChar(0xDC00) << QStringList{"a", ""};
        QTest::addRow("pair after space stays") << QString("a ") + QChar(0xD83D) + QChar(0xDE00)
                                                << QStringList{"a", QString(QChar(0xD83D)) + QChar(0xDE00)};
        // A mark outside the Basic Multilingual Plane (U+1D167) is judged unit by unit: not passed.
        QTest::addRow("astral mark after space") << QString("a ") + QChar(0xD834) + QChar(0xDD67)
                                                 << QStringList{"a", QString(QChar(0xD834)) + QChar(0xDD67)};
        QTest::addRow("mark after tab then text") << "a\t" + acute + acute + "b" << QStringList{"a", "b"};
        QTest::addRow("comma inside quotes keeps marks")
            << q("Q,") + acute + q("Q") << QStringList{"," + acute};
        QTest::addRow("NUL ends the text") << QString("a b") + QChar(0) + "c d" << QStringList{"a", "b"};
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(DelimitedText::split(text), tokens);
    }

    // Long random texts of the characters that matter, split as worded.
    void matchesTheRuleOnRandomText()
    {
        const char16_t alphabet[] = {u'a',   u'@',   u' ',   u'\t',  u',', u'"', u';',   0x00A0, 0x0301,
                                     0x0300, 0xD83D, 0xDE00, 0xDC00, 0x1F, 0x7F, 0xFF20, 0x0000};
        // A fixed seed makes every run see the same texts.
        std::mt19937 random(99);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = int(random() % 60);
            for (int i = 0; i < length; ++i)
                text.append(QChar(
                    alphabet[random() % (round % 10 == 0 ? std::size(alphabet) : std::size(alphabet) - 1)]));
            QCOMPARE(DelimitedText::split(text), splitByTheRule(text));
        }
    }

    void spansPointIntoTheTextUnlessQuotesWereUndone()
    {
        // The tokens are a@b at 0, "c d" at 5 after its opening quote at 4, and e"f, whose doubled
        // quote had to be undone into new text.
        const QString text = q("a@b Qc dQ QeQQfQ");
        DelimitedText splitter;
        QList<DelimitedText::Token> tokens;
        QStringList texts;
        splitter.forEachToken(text, [&](const DelimitedText::Token &token) {
            tokens.append(token);
            texts.append(token.text.toString());
        });
        QCOMPARE(texts, q(QStringList{"a@b", "c d", "eQf"}));
        QVERIFY(tokens[0].inText);
        QCOMPARE(tokens[0].text.data(), text.data());
        QVERIFY(tokens[1].inText);
        QCOMPARE(tokens[1].text.data(), text.data() + 5);
        // The third token's text is not in the input, so inText is false for it.
        QVERIFY(!tokens[2].inText);
    }
};

QTEST_GUILESS_MAIN(TestDelimitedText)
#include "tst_delimitedtext.moc"
