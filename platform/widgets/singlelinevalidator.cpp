#include "singlelinevalidator.h"

namespace {
[[nodiscard]] qsizetype firstLineBreak(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n'))
            return i;
    }
    return -1;
}
} // namespace

SingleLineValidator::SingleLineValidator(QObject *parent) : QValidator(parent) {}

QValidator::State SingleLineValidator::validate(QString &input, int &position) const
{
    const qsizetype lineBreak = firstLineBreak(input);
    if (lineBreak < 0)
        return Acceptable;
    // The text around what came in holds no line break, so the first one is in the new part:
    // the rest of that part goes, and what stood after the caret stays.
    QString kept = input.left(lineBreak);
    if (position > lineBreak)
        kept += input.mid(position);
    // Should the text after the caret hold a break after all, nothing of a line past it stays.
    const qsizetype laterBreak = firstLineBreak(kept);
    if (laterBreak >= 0)
        kept.truncate(laterBreak);
    input = kept;
    position = int(lineBreak);
    return Acceptable;
}
