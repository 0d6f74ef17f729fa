// The split of a string list's delimited text, with a comma as delimiter and the double quote as
// quote character: tokens are separated by white characters (U+0001 to U+0020) and commas, and a
// token that begins with a quote runs to its closing quote, doubled quotes standing for one.
// Works on UTF-16 code units; outside quotes, moving on passes a following low surrogate and the
// nonspacing marks (category Mn, of each code unit by itself) that come next.
#pragma once

#include <bit>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class DelimitedText
{
public:
    struct Token
    {
        // Either a span of the split text, or (inText false) the text of a quoted token whose
        // doubled quotes were undone, valid until the next token.
        QStringView text;
        bool inText = true;
    };

    // Calls visit(const Token &) for every token, in order, empty tokens included; a visitor that
    // returns bool stops the split by returning false. Allocates nothing except for quoted tokens
    // with doubled quotes.
    template <typename Visitor> void forEachToken(QStringView text, Visitor &&visit);

    [[nodiscard]] static QStringList split(QStringView text);

    // Whether the text holds a quote or a NUL: without either, every token is a run between
    // white characters and commas, and tokenAround() finds one without splitting the text.
    [[nodiscard]] static bool hasQuoteOrNul(QStringView text) noexcept
    {
        return quoteOrEnd(text.utf16(), text.size(), 0) < text.size();
    }
    // In a text without quote and NUL: the token that holds position `at`, which is no white
    // character and no comma, where `from` is 0 or the white character or comma that ended a token
    // before. It begins after the last white character or comma before `at` and the step over it,
    // and ends before the next.
    [[nodiscard]] static QStringView tokenAround(QStringView text, qsizetype at, qsizetype from) noexcept
    {
        const char16_t *s = text.utf16();
        const qsizetype n = text.size();
        qsizetype begin = from;
        for (qsizetype i = at; i > from; --i) {
            if (s[i - 1] <= 0x20 || s[i - 1] == u',') {
                begin = step(s, n, i - 1);
                break;
            }
        }
        return QStringView(s + begin, unquotedEnd(s, n, at) - begin);
    }

private:
    [[nodiscard]] static bool isWhite(char16_t c) noexcept { return c >= 1 && c <= 0x20; }
    [[nodiscard]] static bool isNonspacingMark(char16_t c) noexcept
    {
        return c >= 0x0300 && QChar::category(char32_t(c)) == QChar::Mark_NonSpacing;
    }
    // Moves on from `pos`: the code unit there, a low surrogate after it, then nonspacing marks.
    [[nodiscard]] static qsizetype step(const char16_t *s, qsizetype n, qsizetype pos) noexcept
    {
        ++pos;
        if (pos < n && s[pos] >= 0xDC00 && s[pos] <= 0xDFFF)
            ++pos;
        while (pos < n && isNonspacingMark(s[pos]))
            ++pos;
        return pos;
    }
    [[nodiscard]] static qsizetype skipWhite(const char16_t *s, qsizetype n, qsizetype pos) noexcept
    {
        while (pos < n && isWhite(s[pos]))
            pos = step(s, n, pos);
        return pos;
    }
    // The first position from `pos` on that holds a unit up to U+0020 (white or NUL) or a comma;
    // `n` when there is none.
    [[nodiscard]] static qsizetype unquotedEnd(const char16_t *s, qsizetype n, qsizetype pos) noexcept
    {
#if defined(__SSE2__)
        const __m128i space = _mm_set1_epi16(0x20), comma = _mm_set1_epi16(u',');
        for (; n - pos >= 8; pos += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + pos));
            const __m128i stop = _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, space), _mm_setzero_si128()),
                                              _mm_cmpeq_epi16(v, comma));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(stop)))
                return pos + std::countr_zero(mask) / 2;
        }
#endif
        while (pos < n && s[pos] > 0x20 && s[pos] != u',')
            ++pos;
        return pos;
    }
    // The first position from `pos` on that holds a quote or a NUL; `n` when there is none.
    [[nodiscard]] static qsizetype quoteOrEnd(const char16_t *s, qsizetype n, qsizetype pos) noexcept
    {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi16(u'"');
        for (; n - pos >= 8; pos += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + pos));
            const __m128i stop =
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_setzero_si128()), _mm_cmpeq_epi16(v, quote));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(stop)))
                return pos + std::countr_zero(mask) / 2;
        }
#endif
        while (pos < n && s[pos] != u'"' && s[pos] != 0)
            ++pos;
        return pos;
    }
    template <typename Visitor> static bool visitToken(Visitor &visit, const Token &token)
    {
        if constexpr (std::is_void_v<decltype(visit(token))>) {
            visit(token);
            return true;
        } else {
            return visit(token);
        }
    }
    // Reads the quoted token whose opening quote is at `pos`; gives the position after it, or -1
    // when the visitor stopped the split.
    template <typename Visitor>
    qsizetype readQuoted(const char16_t *s, qsizetype n, qsizetype pos, Visitor &visit);

    QString m_unquoted; // reused for quoted tokens with doubled quotes
};

// A NUL counts as the end of the text: every loop below stops at one.
template <typename Visitor>
qsizetype DelimitedText::readQuoted(const char16_t *s, qsizetype n, qsizetype pos, Visitor &visit)
{
    const qsizetype start = ++pos;
    qsizetype segment = start; // the part not yet copied, once a doubled quote needs a copy
    bool copied = false;
    for (;;) {
        const qsizetype at = quoteOrEnd(s, n, pos);
        // Without a closing quote the token runs to the end of the text.
        const bool closing = at < n && s[at] == u'"';
        if (closing && at + 1 < n && s[at + 1] == u'"') {
            if (!copied)
                m_unquoted.clear();
            copied = true;
            m_unquoted.append(reinterpret_cast<const QChar *>(s + segment), at + 1 - segment);
            pos = segment = at + 2;
            continue;
        }
        bool goOn;
        if (!copied) {
            goOn = visitToken(visit, Token{QStringView(s + start, at - start), true});
        } else {
            m_unquoted.append(reinterpret_cast<const QChar *>(s + segment), at - segment);
            goOn = visitToken(visit, Token{QStringView(m_unquoted), false});
        }
        return !goOn ? -1 : closing ? at + 1 : at;
    }
}

template <typename Visitor> void DelimitedText::forEachToken(QStringView text, Visitor &&visit)
{
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype pos = skipWhite(s, n, 0);
    while (pos < n && s[pos] != 0) {
        if (s[pos] == u'"') {
            pos = readQuoted(s, n, pos, visit);
            if (pos < 0)
                return;
        } else {
            // Inside a token a step passes only what is neither white nor a comma (a low
            // surrogate, nonspacing marks), so a plain increment goes as far.
            const qsizetype start = pos;
            pos = unquotedEnd(s, n, pos);
            if (!visitToken(visit, Token{QStringView(s + start, pos - start), true}))
                return;
        }
        pos = skipWhite(s, n, pos);
        if (pos < n && s[pos] == u',') {
            const qsizetype next = step(s, n, pos);
            if ((next == n || s[next] == 0) && !visitToken(visit, Token{QStringView(s + next, 0), true}))
                return;
            pos = skipWhite(s, n, next);
        }
    }
}
