// The first-match search of a list box, as the search box uses it.
#pragma once

#include <QString>

class ListBoxInterface;

// Selects the first entry, from `start` on, whose text contains `text` with letter case ignored
// (each UTF-16 code unit upper-cased alone, so lengths never change and accents count). An empty
// text, or no entry that contains it, leaves the list as it was. `start` must not be negative.
void SelectFirstMatch(ListBoxInterface &list, const QString &text, int start);
