/*
 * Turns settings text into a signed 32-bit integer: parse skips leading blanks and one sign, then
 * picks hexadecimal when a prefix follows and decimal otherwise. The helpers check the digits and
 * the range, and toIntDefault and toInt only choose what a rejected text gives.
 */
#include "integertext.h"

#include "exception.h"

namespace {

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Digits after a hexadecimal prefix: the 32-bit pattern, or nothing when there are no digits,
// more than eight significant ones, or anything else.
std::optional<std::uint32_t> parseHex(QStringView digits)
{
    // A bare prefix such as "$" or "-0x" is no number.
    if (digits.isEmpty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (QChar c : digits) {
        const int digit = IntegerText::hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        // Leading zeros are not significant, so "$000000001" passes while "$100000000" fails; with
        // at most eight digits, no set bit is shifted out of 32.
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | std::uint32_t(digit);
    }
    return value;
}

// Decimal digits with their sign, inside the signed 32-bit range.
std::optional<std::int32_t> parseDecimal(QStringView digits, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    // The negative limit is one larger, so "-2147483648" gives INT32_MIN while "2147483648" fails;
    // checking after every digit keeps the 64-bit sum far from overflow.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (QChar c : digits) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return std::int32_t(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> IntegerText::parse(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const QStringView rest = text.mid(i);
    qsizetype prefix = 0;
    // The two-character prefix is tested first, so "0x1F" is hexadecimal while "0" or "01" stay
    // decimal.
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        prefix = 2;
    else if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        prefix = 1;
    // Anything after the digits fails in the helpers, trailing blanks included: "12 " is rejected.
    if (prefix == 0)
        return parseDecimal(rest, negative);

    const auto pattern = parseHex(rest.mid(prefix));
    if (!pattern)
        return std::nullopt;
    // The sign applies to the signed pattern, wrapping like 32-bit arithmetic: -$80000000 stays.
    const std::uint32_t value = negative ? 0u - *pattern : *pattern;
    // "-$1" gives 0 - 1 = 0xFFFFFFFF, that is -1, and "$FFFFFFFF" is -1 as well.
    return std::int32_t(value);
}

int IntegerText::hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::int32_t IntegerText::toIntDefault(QStringView text, std::int32_t defaultValue)
{
    return parse(text).value_or(defaultValue);
}

std::int32_t IntegerText::toInt(const QString &text)
{
    const auto value = parse(text);
    if (!value)
        throw EConvertError(QStringLiteral("''%1'' n'est pas une valeur entière valide").arg(text));
    return *value;
}
