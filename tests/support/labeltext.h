// What a label shows of its text: QLabel takes a text as markup when its format says so, or, in
// Qt::AutoText, when Qt::mightBeRichText() finds a tag in it; markup shows only its plain text.
#pragma once

#include <QString>

class QLabel;

[[nodiscard]] QString shownText(const QLabel &label);
