// Fuzzes the delimited-text split of an entry and the extraction of the tokens that hold "@".
//
// Input: the first byte sets the piece size of the parallel extraction; the remaining bytes, as
// UTF-16 code units low byte first, are the entries, cut at every LF. Any code unit may stand in
// an entry: CR, NUL, unpaired surrogates, nonspacing marks.
//
// Properties:
// - the split gives the tokens of a split written here step by step from the rule (white
//   characters U+0001 to U+0020 and the comma separate, a quote opens a quoted token with doubled
//   quotes, a step passes a low surrogate and nonspacing marks, a NUL ends the text);
// - outside quotes no token holds a white character, a comma or a NUL;
// - a visitor that stops the split at any token has seen exactly the tokens up to that one;
// - the extraction keeps exactly the tokens holding "@", entry by entry and in order, so never
//   more than the split gives; the parallel extraction, in pieces of a few entries, equals the
//   serial one; a limit one below the count refuses the whole result.
#include "addressextraction.h"
#include "delimitedtext.h"
#include "exception.h"
#include "fuzzsupport.h"
#include "textfixtures.h"

#include <vector>

namespace {

struct Token
{
    QString text;
    bool quoted = false;
};

class ReferenceSplit
{
public:
    explicit ReferenceSplit(QStringView text) : m_s(text) {}

    std::vector<Token> tokens()
    {
        std::vector<Token> result;
        skipWhite();
        while (!atEnd()) {
            if (m_s[m_pos] == u'"') {
                result.push_back(quoted());
            } else {
                const qsizetype start = m_pos;
                while (!atEnd() && !isWhite(m_s[m_pos]) && m_s[m_pos] != u',')
                    step();
                result.push_back({m_s.mid(start, m_pos - start).toString(), false});
            }
            skipWhite();
            if (!atEnd() && m_s[m_pos] == u',') {
                step();
                if (atEnd())
                    result.push_back({});
                skipWhite();
            }
        }
        return result;
    }

private:
    static bool isWhite(QChar c) { return c.unicode() >= 1 && c.unicode() <= 0x20; }
    [[nodiscard]] bool atEnd() const { return m_pos >= m_s.size() || m_s[m_pos].unicode() == 0; }
    void step()
    {
        ++m_pos;
        if (m_pos < m_s.size() && m_s[m_pos].isLowSurrogate())
            ++m_pos;
        while (m_pos < m_s.size() && m_s[m_pos].category() == QChar::Mark_NonSpacing)
            ++m_pos;
    }
    void skipWhite()
    {
        while (!atEnd() && isWhite(m_s[m_pos]))
            step();
    }
    // One code unit at a time; without a closing quote the token takes the rest of the text.
    Token quoted()
    {
        Token token{QString(), true};
        ++m_pos;
        while (!atEnd()) {
            if (m_s[m_pos] == u'"') {
                if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'"') {
                    token.text += u'"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            token.text += m_s[m_pos++];
        }
        return token;
    }

    QStringView m_s;
    qsizetype m_pos = 0;
};

QStringList textsOf(const std::vector<Token> &tokens, qsizetype count)
{
    QStringList texts;
    for (qsizetype i = 0; i < count; ++i)
        texts.append(tokens[std::size_t(i)].text);
    return texts;
}

// The tokens that a visitor sees when it stops the split by returning false at `stopAt`.
QStringList tokensUpTo(QStringView entry, qsizetype stopAt)
{
    QStringList seen;
    DelimitedText splitter;
    splitter.forEachToken(entry, [&](const DelimitedText::Token &token) {
        seen.append(token.text.toString());
        return seen.size() <= stopAt;
    });
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t pieceSize = 1 + data[0] % 16;
    const QStringList entries = piecesBetween(textFromUtf16LE(data + 1, size - 1), u"\n");

    QStringList expected;
    qsizetype tokenCount = 0;
    for (const QString &entry : entries) {
        const std::vector<Token> tokens = ReferenceSplit(entry).tokens();
        const auto count = qsizetype(tokens.size());
        tokenCount += count;
        FUZZ_CHECK_EQUAL(DelimitedText::split(entry), textsOf(tokens, count));
        for (const Token &token : tokens) {
            if (!token.quoted) {
                for (const QChar c : token.text)
                    FUZZ_CHECK(c.unicode() > 0x20 && c != u',');
            }
            if (token.text.contains(u'@'))
                expected.append(token.text);
        }
        for (const qsizetype stopAt : {qsizetype(0), count / 2, count - 1}) {
            if (stopAt >= 0 && stopAt < count)
                FUZZ_CHECK_EQUAL(tokensUpTo(entry, stopAt), textsOf(tokens, stopAt + 1));
        }
    }

    const EntryList list = toEntryList(entries);
    const QStringList serial = toStringList(extractAddresses(list, kSerialTuning));
    FUZZ_CHECK_EQUAL(serial, expected);
    FUZZ_CHECK(serial.size() <= tokenCount);
    FUZZ_CHECK_EQUAL(toStringList(extractAddresses(list, smallPiecesTuning(pieceSize))), expected);
    if (!expected.isEmpty()) {
        bool refused = false;
        try {
            (void)extractAddresses(list, smallPiecesTuning(pieceSize), expected.size() - 1);
        } catch (const EListCapacityError &) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }
    return 0;
}
