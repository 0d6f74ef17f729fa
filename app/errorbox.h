// The error box: how an error that escapes an event handler reaches the user.
#pragma once

#include <QString>

class QWidget;

// The message as the box shows it: a "." is added when the code of its last character is above
// that of "." (a letter or a digit, not ".", a blank, ")" or a double quote).
[[nodiscard]] QString errorBoxText(const QString &message);

// Modal to `parent`, captioned with the application title, with the error icon and one OK button.
void showErrorBox(QWidget *parent, const QString &message);
