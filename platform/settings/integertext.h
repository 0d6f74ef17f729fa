// The integer text rule of the settings and of the window geometry: what text counts as a
// signed 32-bit integer, and its value.
#pragma once

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringView>

class IntegerText
{
public:
    // Blanks (U+0020 only), at most one sign, then "$", "x", "X", "0x" or "0X" and at most eight
    // significant hexadecimal digits, or decimal digits within the signed 32-bit range; nothing
    // after the digits. A hexadecimal number is read as a signed 32-bit pattern, then the sign is
    // applied. Nothing when the text is no integer text.
    [[nodiscard]] static std::optional<std::int32_t> parse(QStringView text);
    // The value, or the default when the text is no integer text.
    [[nodiscard]] static std::int32_t toIntDefault(QStringView text, std::int32_t defaultValue);
    // The value; EConvertError when the text is no integer text.
    [[nodiscard]] static std::int32_t toInt(const QString &text);
    // The value of a hexadecimal digit (0 to 9, A to F in either case); -1 for any other character.
    [[nodiscard]] static int hexDigitValue(QChar c);
};
