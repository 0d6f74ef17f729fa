// The entries of the check list with their check marks: a flat model over compact storage, so
// that ten million entries cost their spans and one bit each, and views fill it by one reset.
#pragma once

#include "entrylist.h"
#include "textencoding.h"

#include <cstdint>
#include <QAbstractListModel>
#include <QString>
#include <QStringView>
#include <vector>

class CheckListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // A row shows at most this many code units of its entry: laying out longer text would stall
    // painting and overflow the pixel range of font metrics. Copy, save and search read the
    // whole entry.
    static constexpr qsizetype kDisplayLimit = qsizetype(1) << 16;

    explicit CheckListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The view's way to change a check mark; there are two states only.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Type-ahead asks for the entries that start with a text: answered from the entries
    // themselves, without a string per row.
    [[nodiscard]] QModelIndexList
    match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    [[nodiscard]] QStringView text(int row) const { return m_entries.at(row); }
    [[nodiscard]] bool isChecked(int row) const
    {
        return (m_checks[std::size_t(row) / 64] >> (std::size_t(row) % 64)) & 1u;
    }
    void setChecked(int row, bool checked);

    // Replaces every entry; all come unchecked, and in sorted order when the list is sorted.
    void assign(EntryList entries);
    // Drops the entries and their check marks; the kept encoding stays.
    void clear();

    [[nodiscard]] TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }

    [[nodiscard]] bool isSorted() const { return m_sorted; }
    // Turning sorting on reorders the entries once, check marks moving with them; persistent
    // indexes (the view's current entry) stay at their row numbers.
    void setSorted(bool sorted);

    [[nodiscard]] const EntryList &entries() const { return m_entries; }
    // Every entry followed by CR LF.
    [[nodiscard]] QString wholeText() const;
    // The checked entries in list order, joined by CR LF; `count` (if given) receives how many
    // were checked. A checked empty entry before the first non-empty one adds nothing.
    [[nodiscard]] QString checkedText(int *count = nullptr) const;
    [[nodiscard]] int checkedCount() const;

private:
    EntryList m_entries;
    std::vector<std::uint64_t> m_checks; // one bit per entry
    TextEncoding m_encoding;
    bool m_sorted = false;
};
