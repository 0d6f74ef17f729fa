// Qt's own words (the line edit's context menu, the file dialog's labels and buttons) in French,
// like the rest of the user interface.
#pragma once

// Installs Qt's French translations from the folder where the system's Qt keeps them (Debian:
// qt6-translations-l10n); false, and Qt's English words stay, when they cannot be loaded. Needs the
// QCoreApplication, which then owns them.
bool installFrenchQtTranslations();
