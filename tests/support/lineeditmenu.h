// A line edit's own context menu, as Qt builds it (Undo, Redo, Cut, Copy, Paste, ...).
#pragma once

class QLineEdit;

// Chooses the menu's paste item ("&Paste", untranslated), as a user does; false when it has none.
[[nodiscard]] bool pasteFromOwnMenu(QLineEdit &edit);
