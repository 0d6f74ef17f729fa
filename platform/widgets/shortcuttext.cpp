/*
 * Builds the French text of a shortcut's first key combination: modifier prefixes in a fixed
 * order, then the key in Qt's portable text.
 */
#include "shortcuttext.h"

#include <QKeySequence>

QString shortcutText(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Maj+");
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    // Only the key goes to QKeySequence, so Qt adds no modifier names of its own: Ctrl+Shift+C
    // gives "Maj+Ctrl+C".
    return text + QKeySequence(combination.key()).toString(QKeySequence::PortableText);
}
