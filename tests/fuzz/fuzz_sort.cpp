// Fuzzes the sort of the list ("Trier la liste"): collationOrder and CheckListModel::setSorted, on
// lists on both sides of the size from which it sorts in buckets, and past the size from which it
// makes its keys on four threads, under several locales.
//
// Input: the first byte: its low two bits choose the size (0 and 1: short, the pieces themselves,
// sorted in one run; 2: medium, 4 096 entries and more, in buckets; 3: long, 131 072 entries and
// more, in buckets keyed on four threads), the next three the locale, the top three seed the check
// marks. For a medium or long list the next byte adds entries. The remaining bytes are text, one
// code unit a byte (textFromBytes), cut at every LF into pieces; a medium or long list repeats its
// first 64 pieces in a scattered order.
//
// Properties:
// - the order is a permutation of the entries;
// - it is the collation order: the sort key of each entry under a case-insensitive QCollator of
//   the list's locale is at most that of the next, and entries with equal keys keep their order
//   in the list (the sort is stable);
// - one thread and four give the same order;
// - the model sorted with setSorted(true) shows the entries in that order, each with its own check
//   mark; a sorted model that is given the entries shows them in that order too (checked on short
//   and medium lists: a long one takes seconds under the fuzzer's instrumentation).
#include "checklistmodel.h"
#include "collationorder.h"
#include "fuzzsupport.h"
#include "textfixtures.h"

#include <QCollator>
#include <QLocale>
#include <vector>

namespace {

constexpr qsizetype kMediumList = 4096;
constexpr qsizetype kLongList = 131072;
constexpr qsizetype kMaxRepeatedPieces = 64;

const char *const kLocales[8] = {"en_US", "fr_FR", "de_DE", "sv_SE", "tr_TR", "da_DK", "ja_JP", "cs_CZ"};

// Spreads consecutive indexes over the pieces in an order that is neither sorted nor periodic.
std::uint32_t scatter(std::uint32_t i)
{
    return (i * 2654435761u) >> 7;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    (void)smallPiecesTuning(1); // at least four threads in the pool, even on a small machine
    const int sizeClass = data[0] & 3;
    QLocale::setDefault(QLocale(QString::fromLatin1(kLocales[(data[0] >> 2) & 7])));
    const std::uint32_t checkSeed = data[0] >> 5;
    std::size_t at = 1;
    qsizetype count = 0;
    if (sizeClass >= 2) {
        count = (sizeClass == 2 ? kMediumList : kLongList) + 32 * qsizetype(data[1]);
        at = 2;
    }
    QStringList pieces = piecesBetween(textFromBytes(data + at, size - at), u"\n");

    // Each entry as the index of its piece, and its check mark.
    std::vector<std::uint32_t> pieceOf;
    if (sizeClass < 2) {
        for (qsizetype i = 0; i < pieces.size(); ++i)
            pieceOf.push_back(std::uint32_t(i));
        count = pieces.size();
    } else {
        pieces = pieces.mid(0, kMaxRepeatedPieces);
        for (qsizetype i = 0; i < count; ++i)
            pieceOf.push_back(scatter(std::uint32_t(i)) % std::uint32_t(pieces.size()));
    }
    std::vector<bool> checked;
    QStringList texts;
    for (qsizetype i = 0; i < count; ++i) {
        checked.push_back(((scatter(std::uint32_t(i) ^ 0x5A5A) >> 3) + checkSeed) % 3 == 0);
        texts.append(pieces[pieceOf[std::size_t(i)]]);
    }
    const EntryList entries = toEntryList(texts);

    // The rule: the order of a case-insensitive QCollator's sort keys, one for each piece. (Its
    // compare() puts the empty text before every other; its keys, as ICU's, hold a text of
    // ignorable characters alone equal to it.)
    QCollator collator(listCollationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    for (const QString &piece : pieces)
        keys.push_back(collator.sortKey(piece));
    const auto compare = [&](std::uint32_t a, std::uint32_t b) {
        return keys[pieceOf[a]].compare(keys[pieceOf[b]]);
    };

    const std::vector<std::uint32_t> order = collationOrder(entries, 1);
    FUZZ_CHECK(qsizetype(order.size()) == count);
    std::vector<bool> seen(std::size_t(count), false);
    for (const std::uint32_t index : order) {
        FUZZ_CHECK(index < std::uint32_t(count) && !seen[index]);
        seen[index] = true;
    }
    for (std::size_t row = 0; row + 1 < order.size(); ++row) {
        const std::uint32_t a = order[row], b = order[row + 1];
        const int comparedTo = compare(a, b);
        if (comparedTo > 0 || (comparedTo == 0 && a > b))
            fuzzFail(__FILE__, __LINE__,
                     "each entry collates before the next, or equal and before it in the list",
                     QStringLiteral("locale %1, rows %2 and %3: entries %4 %5 and %6 %7, compared %8")
                         .arg(listCollationLocale().name())
                         .arg(row)
                         .arg(row + 1)
                         .arg(a)
                         .arg(describe(entries.at(a)))
                         .arg(b)
                         .arg(describe(entries.at(b)))
                         .arg(comparedTo));
    }
    FUZZ_CHECK(collationOrder(entries, 4) == order);
    if (sizeClass == 3)
        return 0; // the model's part is the same for a medium list, at a fraction of the time

    CheckListModel model;
    model.assign(entries);
    for (qsizetype i = 0; i < count; ++i)
        model.setChecked(int(i), checked[std::size_t(i)]);
    model.setSorted(true);
    FUZZ_CHECK(model.rowCount() == count);
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::uint32_t index = order[std::size_t(row)];
        FUZZ_CHECK(model.text(row) == entries.at(index));
        FUZZ_CHECK(model.isChecked(row) == checked[index]);
    }

    CheckListModel sortedFirst;
    sortedFirst.setSorted(true);
    sortedFirst.assign(entries);
    for (int row = 0; row < sortedFirst.rowCount(); ++row)
        FUZZ_CHECK(sortedFirst.text(row) == entries.at(order[std::size_t(row)]) &&
                   !sortedFirst.isChecked(row));
    return 0;
}
