/*
 * Holds the check list's entries and one check bit per row, packed 64 to a word, and serves them
 * to views as display text and check state. assign replaces both under a model reset. setSorted
 * reorders entries and bits with the same collation order, so each check stays with its entry.
 */
#include "checklistmodel.h"

#include "collationorder.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {
// wholeText puts this after every entry, and checkedText puts it only between entries.
const QString kLineBreak = QStringLiteral("\r\n");

// Calls visit(row) for every checked row, in order.
template <typename Visit> void forEachChecked(const std::vector<std::uint64_t> &checks, Visit visit)
{
    for (std::size_t word = 0; word < checks.size(); ++word) {
        // bits &= bits - 1 clears the lowest set bit, so each pass visits one checked row: bits
        // 0b1010 in word 1 give rows 65, then 67.
        for (std::uint64_t bits = checks[word]; bits; bits &= bits - 1)
            visit(int(word * 64 + std::size_t(std::countr_zero(bits))));
    }
}
} // namespace

CheckListModel::CheckListModel(QObject *parent) : QAbstractListModel(parent) {}

int CheckListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CheckListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Only the first kDisplayLimit characters are displayed, while match compares prefixes
        // against the whole entry.
        return text(index.row()).left(kDisplayLimit).toString();
    case Qt::CheckStateRole:
        return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool CheckListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // Any value other than Qt::Checked, partially checked included, unchecks the row.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QModelIndexList CheckListModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                      Qt::MatchFlags flags) const
{
    const Qt::MatchFlags handled = Qt::MatchTypeMask | Qt::MatchCaseSensitive | Qt::MatchWrap;
    // Prefix searches on display text, case-sensitive or not and with or without wrap, are done
    // here; every other search goes to the base class.
    if (role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchStartsWith || (flags & ~handled) ||
        value.metaType().id() != QMetaType::QString || !checkIndex(start, CheckIndexOption::IndexIsValid))
        return QAbstractListModel::match(start, role, value, hits, flags);

    const QString prefix = value.toString();
    const Qt::CaseSensitivity cs =
        flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QModelIndexList found;
    const auto scan = [&](int from, int to) {
        for (int row = from; row < to && (hits < 0 || found.size() < hits); ++row) {
            if (text(row).startsWith(prefix, cs))
                found.append(index(row));
        }
    };
    // Searches from the start row to the end, then, with MatchWrap, from row 0 to just before the
    // start; a negative hits means no limit.
    scan(start.row(), rowCount());
    if (flags.testFlag(Qt::MatchWrap))
        scan(0, start.row());
    return found;
}

void CheckListModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount() || isChecked(row) == checked)
        return;
    // A flip is enough, since the early return above ensures the bit differs; row 70 is bit 6 of
    // word 1.
    m_checks[std::size_t(row) / 64] ^= std::uint64_t(1) << (std::size_t(row) % 64);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
}

void CheckListModel::assign(EntryList entries)
{
    if (entries.size() > std::numeric_limits<int>::max())
        throw std::length_error("CheckListModel: too many entries");
    if (m_sorted)
        entries.permute(collationOrder(entries));
    // Rounded up to whole words, all clear, so 130 entries take 3 words; it is allocated before
    // the reset begins.
    std::vector<std::uint64_t> checks((std::size_t(entries.size()) + 63) / 64, 0);

    beginResetModel();
    m_entries = std::move(entries);
    m_checks = std::move(checks);
    endResetModel();
}

void CheckListModel::clear()
{
    assign(EntryList());
}

void CheckListModel::setSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    // Turning sorting off keeps the present order; entries are not moved back.
    if (!sorted) {
        m_sorted = false;
        return;
    }
    const std::vector<std::uint32_t> order = collationOrder(m_entries);
    std::vector<std::uint64_t> checks(m_checks.size(), 0);
    // The check of old row order[row] is set at row, where permute places that entry.
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (isChecked(int(order[row])))
            checks[row / 64] |= std::uint64_t(1) << (row % 64);
    }

    // Persistent indexes are left where they are: the current entry and the first visible row
    // keep their numbers while other entries move under them.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_entries.permute(order);
    m_checks = std::move(checks);
    m_sorted = true;
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString CheckListModel::wholeText() const
{
    // The lengths are summed first, so the reserve makes a single allocation.
    qsizetype length = 0;
    for (qsizetype row = 0; row < m_entries.size(); ++row)
        length += m_entries.at(row).size() + kLineBreak.size();
    QString text;
    text.reserve(length);
    for (qsizetype row = 0; row < m_entries.size(); ++row) {
        text += m_entries.at(row);
        text += kLineBreak;
    }
    return text;
}

QString CheckListModel::checkedText(int *count) const
{
    QString joined;
    int checked = 0;
    forEachChecked(m_checks, [&](int row) {
        ++checked;
        // Separators go only between entries, so no checks give an empty string.
        if (!joined.isEmpty())
            joined += kLineBreak;
        joined += text(row);
    });
    if (count)
        *count = checked;
    return joined;
}

int CheckListModel::checkedCount() const
{
    int count = 0;
    // Bits past the last entry are never set, so counting whole words is exact.
    for (std::uint64_t word : m_checks)
        count += std::popcount(word);
    return count;
}
