// Shortcuts as the French user interface writes them: the modifiers first, in the order "Maj+",
// "Ctrl+", "Alt+", then the key (Qt's own text says "Ctrl+Shift+C").
#pragma once

#include <QString>

class QKeySequence;

// The text of the sequence's first key combination; empty for an empty sequence.
[[nodiscard]] QString shortcutText(const QKeySequence &sequence);
