// Reads what a program wrote into an INI file, independently of the program's own INI code:
// "[section]" lines and "key=value" lines, names matched regardless of letter case.
#pragma once

#include <optional>
#include <QRect>
#include <QString>

namespace IniText {

// The value of the key in the section, blanks around it dropped; nothing when the file, the
// section or the key is missing.
[[nodiscard]] std::optional<QString> value(const QString &path, const QString &section, const QString &key);

// A stored window geometry "left:top:width:height": exactly four decimal integers.
[[nodiscard]] std::optional<QRect> geometry(const QString &value);

} // namespace IniText
