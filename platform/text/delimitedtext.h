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

    // The token that holds position `at`, which is no white character and no comma, where no
    // quote and no NUL comes before `at`, and where `from` is 0 or the white character or comma that ended a
    // token before. It begins after the last white character or comma before `at` and the step
    // over it, and ends before the next.
    [[nodiscard]] static QStringView tokenAround(QStringView text, qsizetype at, qsizetype from) noexcept
    {
        const char16_t *s = text.utf16();
        const qsizetype n = text.size();
        const qsizetype separator = lastSeparator(s, from, at);
        const qsizetype begin = separator < 0 ? from : step(s, n, separator);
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
#if defined(__SSE2__)
    // Lanes set where a unit is up to U+0020 (white or NUL) or a comma.
    [[nodiscard]] static __m128i separatorLanes(__m128i v) noexcept
    {
        return _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x20)), _mm_setzero_si128()),
                            _mm_cmpeq_epi16(v, _mm_set1_epi16(u',')));
    }
#endif
    [[nodiscard]] static bool isSeparator(char16_t c) noexcept
    {
        return c <= 0x20 || c == u',';
    }

public:
    // The first position from `pos` on whose unit `isStop` holds, eight units at a time through
    // `stopLanes`; `n` when there is none. The last eight units of the text are read once more
    // rather than one by one.
    template <typename StopLanes, typename IsStop>
    [[nodiscard]] static qsizetype firstStop(const char16_t *s, qsizetype n, qsizetype pos,
                                             StopLanes stopLanes, IsStop isStop) noexcept
    {
#if defined(__SSE2__)
        if (n - pos >= 8) {
            for (; n - pos > 8; pos += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + pos));
                if (const unsigned mask = unsigned(_mm_movemask_epi8(stopLanes(v))))
                    return pos + std::countr_zero(mask) / 2;
            }
            const qsizetype last = n - 8;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + last));
            const unsigned mask = unsigned(_mm_movemask_epi8(stopLanes(v))) & (0xFFFFu << (2 * (pos - last)));
            return mask ? last + std::countr_zero(mask) / 2 : n;
        }
#else
        (void)stopLanes;
#endif
        while (pos < n && !isStop(s[pos]))
            ++pos;
        return pos;
    }

private:
    // The first position from `pos` on that holds a unit up to U+0020 (white or NUL) or a comma;
    // `n` when there is none.
    [[nodiscard]] static qsizetype unquotedEnd(const char16_t *s, qsizetype n, qsizetype pos) noexcept
    {
#if defined(__SSE2__)
        return firstStop(s, n, pos, separatorLanes, isSeparator);
#else
        return firstStop(s, n, pos, nullptr, isSeparator);
#endif
    }
    // The first position from `pos` on that holds a quote or a NUL; `n` when there is none.
    [[nodiscard]] static qsizetype quoteOrEnd(const char16_t *s, qsizetype n, qsizetype pos) noexcept
    {
        const auto isStop = [](char16_t c) { return c == u'"' || c == 0; };
#if defined(__SSE2__)
        const auto stopLanes = [](__m128i v) {
            return _mm_or_si128(_mm_cmpeq_epi16(v, _mm_setzero_si128()),
                                _mm_cmpeq_epi16(v, _mm_set1_epi16(u'"')));
        };
        return firstStop(s, n, pos, stopLanes, isStop);
#else
        return firstStop(s, n, pos, nullptr, isStop);
#endif
    }
    // The last position before `end`, and not before `from`, that holds a white character, a NUL
    // or a comma; -1 when there is none.
    [[nodiscard]] static qsizetype lastSeparator(const char16_t *s, qsizetype from, qsizetype end) noexcept
    {
#if defined(__SSE2__)
        for (; end - from >= 8; end -= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + end - 8));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(separatorLanes(v))))
                return end - 8 + (31 - std::countl_zero(mask)) / 2;
        }
#endif
        for (; end > from; --end) {
            if (isSeparator(s[end - 1]))
                return end - 1;
        }
        return -1;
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
