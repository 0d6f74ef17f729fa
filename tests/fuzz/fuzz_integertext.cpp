// Fuzzes the integer text rule of the settings and the window geometry.
//
// Input: the first byte chooses how the rest becomes text: each byte one Latin-1 character (even)
// or pairs of bytes UTF-16 code units (odd), so that other digits (U+00B2, U+0660, U+FF10) and
// other spaces can turn up. The first four bytes, as a signed 32-bit number, also serve as the
// default of the read and as a value to write as text and read back.
//
// Properties:
// - the value, or its absence, is the one an independent reading of the rule gives: blanks
//   U+0020, at most one sign, "$", "x", "X", "0x" or "0X" and at most eight significant hex
//   digits read as a signed 32-bit pattern with the sign applied after, or decimal digits whose
//   signed value fits in 32 bits; nothing after the digits;
// - the read with a default gives the value or that default; the strict conversion raises
//   EConvertError with the text in its message exactly when the text is no integer text;
// - the decimal text of any 32-bit integer, as a settings write stores it, reads back as it, and
//   so do its hexadecimal forms, with sign, prefixes, blanks and leading zeros.
#include "exception.h"
#include "fuzzsupport.h"
#include "integertext.h"

#include <cstring>

namespace {

int hexDigitValue(char16_t c)
{
    static const QString digits = QStringLiteral("0123456789abcdef");
    const char16_t lower = (c >= u'A' && c <= u'F') ? char16_t(c - u'A' + u'a') : c;
    return int(digits.indexOf(QChar(lower)));
}

// Compares digit strings without leading zeros by length, then as text: no arithmetic that
// could itself overflow.
bool decimalAtMost(const QString &digits, const QString &limit)
{
    return digits.size() != limit.size() ? digits.size() < limit.size() : digits <= limit;
}

std::optional<std::int32_t> referenceParse(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    QStringView rest = text.mid(i);
    bool hex = false;
    for (const QStringView prefix :
         {QStringView(u"0x"), QStringView(u"0X"), QStringView(u"$"), QStringView(u"x"), QStringView(u"X")}) {
        if (rest.startsWith(prefix)) {
            rest = rest.mid(prefix.size());
            hex = true;
            break;
        }
    }
    if (rest.isEmpty())
        return std::nullopt;
    for (const QChar c : rest) {
        const int value = hexDigitValue(c.unicode());
        if (value < 0 || (!hex && value > 9))
            return std::nullopt;
    }
    QString digits = rest.toString();
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (hex) {
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t pattern = 0;
        for (const QChar c : digits)
            pattern = pattern * 16 + std::uint32_t(hexDigitValue(c.unicode()));
        // The negation of the pattern's signed value, taken modulo 2^32.
        return std::int32_t(negative ? ~pattern + 1 : pattern);
    }
    if (!decimalAtMost(digits, negative ? QStringLiteral("2147483648") : QStringLiteral("2147483647")))
        return std::nullopt;
    const std::int64_t magnitude = digits.toLongLong();
    return std::int32_t(negative ? -magnitude : magnitude);
}

void checkText(QStringView text, std::int32_t defaultValue)
{
    const std::optional<std::int32_t> expected = referenceParse(text);
    FUZZ_CHECK_EQUAL(IntegerText::parse(text), expected);
    FUZZ_CHECK(IntegerText::toIntDefault(text, defaultValue) == expected.value_or(defaultValue));
    try {
        const std::int32_t value = IntegerText::toInt(text.toString());
        FUZZ_CHECK(expected && value == *expected);
    } catch (const EConvertError &error) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(error.message() == QStringLiteral("''") + text.toString() +
                                          QStringLiteral("'' n'est pas une valeur entière valide"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Integer texts are short: longer inputs would only thin out the search.
    if (size == 0 || size > 48)
        return -1;
    std::int32_t number = 0;
    std::memcpy(&number, data + 1, std::min<std::size_t>(size - 1, sizeof number));
    const QString text =
        data[0] % 2 ? textFromUtf16LE(data + 1, size - 1)
                    : QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    checkText(text, number);

    const auto pattern = std::uint32_t(number);
    const QString hex = QString::number(pattern, 16);
    const QString negatedHex = QString::number(~pattern + 1, 16);
    const QString sign = number < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const QString magnitude = QString::number(number < 0 ? -std::int64_t(number) : std::int64_t(number));
    for (const QString &form :
         {QString::number(number), QStringLiteral("  ") + sign + QStringLiteral("000") + magnitude,
          QStringLiteral("$") + hex, QStringLiteral("0X") + hex.toUpper(), QStringLiteral("x000") + hex,
          QStringLiteral(" -0x") + negatedHex}) {
        FUZZ_CHECK_EQUAL(IntegerText::parse(form), std::optional<std::int32_t>(number));
        checkText(form, ~number);
    }
    return 0;
}
