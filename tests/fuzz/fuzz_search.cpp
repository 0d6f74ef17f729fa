// Fuzzes SelectFirstMatch, the search of the list as the search box types, against a plain search
// written here from the rule, on lists on both sides of the size from which it runs on several
// threads.
//
// Input: the first byte: bit 0 makes the list long (65 600 entries and more: the parallel search
// past its threshold), the other bits give the start index (at most the entry count for a short
// list). For a long list, the next byte adds
// up to 8 160 entries, the one after gives a count n, and n positions of three bytes each follow.
// The remaining bytes are text, one code unit a byte (textFromBytes), cut at every LF: the first
// piece is the search text, the second the filler, the others the entries. A short list is the
// filler and the entries, in order; a long one is the filler everywhere but at the positions,
// where the entries stand in turn (a later one over an earlier one at the same place).
//
// Properties:
// - the entry selected is the first one from the start index whose text holds the search text,
//   both upper-cased code unit by code unit (a unit whose upper case is not one unit stays as it
//   is); nothing is selected when no entry holds it, when the text is empty or when the start lies
//   past the last entry; the search selects at most once;
// - the search gives the same entry again on the same list, although its threads race.
#include "fuzzsupport.h"
#include "listboxinterface.h"
#include "mq32_LISTES.h"

#include <vector>

namespace {

constexpr int kLongList = 65600;

class FuzzList : public ListBoxInterface
{
public:
    explicit FuzzList(std::vector<QStringView> entries) : m_entries(std::move(entries)) {}

    [[nodiscard]] int itemCount() const override { return int(m_entries.size()); }
    [[nodiscard]] QStringView itemText(int index) const override
    {
        if (index < 0 || index >= itemCount())
            fuzzFail(__FILE__, __LINE__, "the search reads only entries of the list", QString::number(index));
        return m_entries[std::size_t(index)];
    }
    void selectItem(int index) override { m_selected.push_back(index); }

    [[nodiscard]] std::vector<int> takeSelections() { return std::exchange(m_selected, {}); }

private:
    std::vector<QStringView> m_entries;
    std::vector<int> m_selected;
};

QString upperCaseUnits(QStringView text)
{
    QString upper(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i].unicode();
        const char32_t mapped = QChar::toUpper(unit);
        upper[i] = QChar(char16_t(mapped <= 0xFFFF ? mapped : unit));
    }
    return upper;
}

QString describe(const std::vector<int> &selections)
{
    QStringList shown;
    for (const int index : selections)
        shown.append(QString::number(index));
    return QStringLiteral("[%1]").arg(shown.join(QStringLiteral(", ")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    (void)smallPiecesTuning(1); // at least four threads in the pool, even on a small machine
    const bool longList = data[0] & 1;
    int start = data[0] >> 1;
    std::size_t at = 1;
    int count = 0;
    std::vector<int> positions;
    if (longList) {
        if (size < 3)
            return 0;
        count = kLongList + 32 * data[1];
        const std::size_t placed = data[2];
        at = 3;
        for (std::size_t i = 0; i < placed && at + 3 <= size; ++i, at += 3)
            positions.push_back(int((data[at] | data[at + 1] << 8 | data[at + 2] << 16) % unsigned(count)));
    }
    const QStringList pieces = piecesBetween(textFromBytes(data + at, size - at), u"\n");
    const QString &needle = pieces[0];
    const QString filler = pieces.value(1);
    const QStringList placed = pieces.mid(2);

    // Which piece stands at each index: 0 for the filler, k + 1 for placed entry k.
    std::vector<int> pieceAt;
    if (longList) {
        pieceAt.assign(std::size_t(count), 0);
        for (std::size_t i = 0; i < positions.size() && !placed.isEmpty(); ++i)
            pieceAt[std::size_t(positions[i])] = int(i % std::size_t(placed.size())) + 1;
    } else {
        for (qsizetype k = 0; k <= placed.size(); ++k)
            pieceAt.push_back(int(k));
        if (pieces.size() < 2)
            pieceAt.clear(); // no filler either: an empty list
        count = int(pieceAt.size());
        start %= count + 1;
    }
    std::vector<QStringView> entries;
    entries.reserve(pieceAt.size());
    for (const int piece : pieceAt)
        entries.push_back(piece == 0 ? QStringView(filler) : QStringView(placed[piece - 1]));

    // The plain search: every entry upper-cased and searched in turn (each distinct piece once).
    const QString upperNeedle = upperCaseUnits(needle);
    std::vector<bool> pieceHolds{!upperNeedle.isEmpty() && upperCaseUnits(filler).contains(upperNeedle)};
    for (const QString &entry : placed)
        pieceHolds.push_back(!upperNeedle.isEmpty() && upperCaseUnits(entry).contains(upperNeedle));
    std::vector<int> expected;
    for (int i = start; i < count; ++i) {
        if (pieceHolds[std::size_t(pieceAt[std::size_t(i)])]) {
            expected.push_back(i);
            break;
        }
    }

    FuzzList list(std::move(entries));
    for (int run = 0; run < 2; ++run) {
        SelectFirstMatch(list, needle, start);
        const std::vector<int> selected = list.takeSelections();
        if (selected != expected)
            fuzzFail(__FILE__, __LINE__, "the first entry from the start that holds the text is selected",
                     QStringLiteral("run %1 of %2 entries from %3, text %4\nactual:   %5\nexpected: %6")
                         .arg(run)
                         .arg(count)
                         .arg(start)
                         .arg(describe(needle), describe(selected), describe(expected)));
    }
    return 0;
}
