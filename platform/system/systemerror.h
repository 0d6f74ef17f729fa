// The system's description of an error, in the form the error messages quote it.
#pragma once

#include <QString>

// The text without its trailing blanks, line breaks and full stops.
[[nodiscard]] QString withoutTrailingStops(QString text);
// The system's text for an errno value, trimmed as above.
[[nodiscard]] QString systemErrorText(int errorNumber);
