// The application title: the caption of the error box and of the program's messages, derived
// once from the executable's file name.
#pragma once

#include <QString>

// The rule: drop everything up to the last "/" or "\", cut the rest at its first ".", and
// lower-case every character after the first (PARVANE.EXE gives Parvane, mon.outil gives mon).
[[nodiscard]] QString titleFromExecutablePath(const QString &path);

// The running executable's title; derived at the first call, which main() makes at start-up.
[[nodiscard]] const QString &applicationTitle();
