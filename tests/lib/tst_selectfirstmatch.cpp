/*
 * Checks SelectFirstMatch against a FakeListBox that counts the texts read and the selections
 * made, so each test can tell both which entry ends up current and whether the search touched the
 * list. referenceFirstMatch spells out the expected rule: upper-case each UTF-16 unit of needle
 * and entry, treat an empty needle as no match, and take the lowest index from the start index on
 * whose entry contains the needle. Table rows cover case, blanks, accents and bounds. A seeded
 * random run compares the search with the reference, and 200000-entry lists check that the chunked
 * search still returns the lowest match.
 */
#include "listboxinterface.h"
#include "mq32_LISTES.h"

#include <atomic>
#include <QTest>
#include <random>

namespace {

// A list box that records what the search does to it.
class FakeListBox : public ListBoxInterface
{
public:
    // Current -1 stands for no selected entry; the random run and most table rows start from it.
    explicit FakeListBox(QStringList entries, int current = -1)
        : m_entries(std::move(entries)), m_current(current)
    {
    }

    [[nodiscard]] int itemCount() const override { return int(m_entries.size()); }
    // Returns a view into m_entries, which stays valid as long as this list is alive and
    // unchanged.
    [[nodiscard]] QStringView itemText(int index) const override
    {
        // Counted even in a const call so that emptyTextOrStartBeyondReadsNothing can prove the
        // search returned before reading any text.
        ++m_reads;
        return m_entries.at(index);
    }
    void selectItem(int index) override
    {
        m_current = index;
        // search() expects exactly one selection when the current entry changes and none when it
        // stays, so repeated or needless selections show up in this count.
        ++m_selections;
    }

    [[nodiscard]] int current() const { return m_current; }
    [[nodiscard]] int selections() const { return m_selections; }
    [[nodiscard]] int reads() const { return m_reads; }

private:
    QStringList m_entries;
    int m_current;
    int m_selections = 0;
    // Atomic because the search may read texts from several threads at once over a long list, and
    // a plain int could lose increments.
    mutable std::atomic<int> m_reads{0};
};

// What the search must give: upper-case both texts unit by unit, then look for the needle.
QString upperCaseUnits(QStringView text)
{
    QString upper;
    for (QChar c : text) {
        // QChar::toUpper maps one code point to one, so ß stays ß and ı becomes I; each surrogate
        // half is passed on its own.
        const char32_t u = QChar::toUpper(char32_t(c.unicode()));
        // A capital that would need two units is dropped and the original unit kept, so the result
        // has the same length as the input.
        upper += u <= 0xFFFF ? QChar(char16_t(u)) : c;
    }
    return upper;
}

int referenceFirstMatch(const QStringList &entries, const QString &text)
{
    const QString needle = upperCaseUnits(text);
    // An empty needle would be contained in every entry, so it is treated as no match rather than
    // as index 0.
    if (needle.isEmpty())
        return -1;
    // Always searches from index 0, so it is only compared with runs that pass start 0.
    for (int i = 0; i < entries.size(); ++i) {
        if (upperCaseUnits(entries[i]).contains(needle))
            return i;
    }
    return -1;
}

} // namespace

class TestSelectFirstMatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void search_data()
    {
        // Columns: the list entries, the typed text, the start index of the search, the current
        // index before the call and the one expected after it.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("currentBefore");
        QTest::addColumn<int>("currentAfter");

        const QStringList cities{"Paris", "Lyon", "Nantes"};
        // "on" is found in Lyon at index 1 and not in Paris; the next two rows show that the case
        // of the text does not matter.
        QTest::addRow("on") << cities << "on" << 0 << -1 << 1;
        QTest::addRow("ON") << cities << "ON" << 0 << -1 << 1;
        QTest::addRow("On") << cities << "On" << 0 << -1 << 1;
        // Entries 0 and 2 both contain A, and the lowest wins even though 2 was already current.
        QTest::addRow("lower index wins over the current one")
            << QStringList{"xa", "ya", "a"} << "A" << 0 << 2 << 0;
        // Entry 0 matches but lies before start 1, so the search goes on to the other "ab" at 2.
        QTest::addRow("from the start index") << QStringList{"ab", "cd", "ab"} << "ab" << 1 << -1 << 2;
        // "é" upper-cases to "É", found in "CAFÉ"; in the next row "E" is not inside "CAFÉ",
        // because É is a letter of its own.
        QTest::addRow("accented capital") << QStringList{"cafe", "CAFÉ"} << "é" << 0 << -1 << 1;
        QTest::addRow("accents count") << QStringList{"Café"} << "e" << 0 << -1 << -1;
        QTest::addRow("leading blank is part of the text")
            << QStringList{"Lyon", "rue de Lyon"} << " lyon" << 0 << -1 << 1;
        QTest::addRow("trailing blank is part of the text")
            << QStringList{"Lyon", "Lyon 3"} << "lyon " << 0 << -1 << 1;
        // "STRAß" stays "STRAß", which is absent from "STRASSE" but inside "STRAßE".
        QTest::addRow("sharp s has no single capital")
            << QStringList{"STRASSE", "Straße"} << "STRAß" << 0 << -1 << 1;
        QTest::addRow("dotless i upper-cases to I") << QStringList{"Lim", "\u0131l"} << "IL" << 0 << -1 << 1;
        QTest::addRow("whole entry") << QStringList{"x", "a@b.fr"} << "A@B.FR" << 0 << -1 << 1;
        // Nothing matches, so entry 0, current before, stays and no selection is made.
        QTest::addRow("needle longer than the entry") << QStringList{"ab"} << "abc" << 0 << 0 << 0;
        QTest::addRow("empty text keeps the current entry") << cities << "" << 0 << 2 << 2;
        QTest::addRow("empty text and an empty entry") << QStringList{""} << "" << 0 << -1 << -1;
        QTest::addRow("nothing found keeps the current entry") << cities << "zz" << 0 << 2 << 2;
        QTest::addRow("empty list") << QStringList{} << "a" << 0 << -1 << -1;
        // A start at or past the count searches nothing and keeps entry 1 current.
        QTest::addRow("start equal to the count") << cities << "a" << 3 << 1 << 1;
        QTest::addRow("start beyond the count") << cities << "a" << 7 << 1 << 1;
        // Each surrogate half is compared as a unit and left as it is, while b becomes B, so the
        // entry upper-cased contains the needle at index 0.
        QTest::addRow("supplementary characters compared by code unit")
            << QStringList{"a\U0001D400b"} << "\U0001D400B" << 0 << -1 << 0;
    }

    void search()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, currentBefore);
        QFETCH(int, currentAfter);
        FakeListBox list(entries, currentBefore);
        SelectFirstMatch(list, text, start);
        QCOMPARE(list.current(), currentAfter);
        // An unchanged index must come with no selectItem call at all, and a changed one with
        // exactly one.
        QCOMPARE(list.selections(), currentAfter == currentBefore ? 0 : 1);
    }

    // Random entries of every length around the eight-unit blocks the search reads, made of
    // letters in both cases, units that upper-case to ASCII letters (dotless i, long s), units
    // without a single capital, surrogates and controls.
    void agreesWithUpperCasingBothTexts()
    {
        const QString alphabet =
            QString::fromUtf8("aAiIsSeE@.-_ 0\u0131\u017F\u00E9\u00C9\u00DF\u212A\u01C5\u00B5") +
            QChar(0xD835) + QChar(0xDC00) + QChar(u'\0') + QChar(u'\n');
        // The fixed seed 7 makes every run draw the same 400 lists, so a failure can be
        // reproduced.
        std::mt19937 random(7);
        const auto randomText = [&](int maxLength) {
            QString text;
            // Lengths run from 0 to maxLength inclusive, so a length-0 text checks the
            // empty-needle rule against the reference.
            const int length = int(random() % unsigned(maxLength + 1));
            for (int i = 0; i < length; ++i)
                text += alphabet[qsizetype(random() % unsigned(alphabet.size()))];
            return text;
        };
        for (int round = 0; round < 400; ++round) {
            QStringList entries;
            for (int i = 0; i < 30; ++i)
                entries.append(randomText(40));
            // Needles of 0 to 4 units are searched in 30 entries of 0 to 40 units each.
            const QString text = randomText(4);
            FakeListBox list(entries);
            // The list starts with no current entry, so when nothing matches both sides give -1.
            SelectFirstMatch(list, text, 0);
            QCOMPARE(list.current(), referenceFirstMatch(entries, text));
        }
    }

    void emptyTextOrStartBeyondReadsNothing()
    {
        FakeListBox list({"Paris", "Lyon"});
        // Empty text, and start 2 on a two-entry list, are both cases where no itemText call may
        // be made.
        SelectFirstMatch(list, "", 0);
        SelectFirstMatch(list, "a", 2);
        QCOMPARE(list.reads(), 0);
    }

    // Long lists are searched in chunks over the cores: the lowest match must still win, from
    // the start index on.
    void longListsGiveTheLowestMatch_data()
    {
        QTest::addColumn<QList<int>>("matches");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("found");
        QTest::addRow("none") << QList<int>{} << 0 << -1;
        QTest::addRow("first entry") << QList<int>{0, 150000} << 0 << 0;
        QTest::addRow("two far apart") << QList<int>{150000, 199999} << 0 << 150000;
        QTest::addRow("neighbours") << QList<int>{123456, 123457} << 0 << 123456;
        QTest::addRow("last entry") << QList<int>{199999} << 0 << 199999;
        QTest::addRow("before the start is skipped") << QList<int>{10, 180000} << 11 << 180000;
        QTest::addRow("at the start") << QList<int>{10, 180000} << 10 << 10;
    }

    void longListsGiveTheLowestMatch()
    {
        QFETCH(QList<int>, matches);
        QFETCH(int, start);
        QFETCH(int, found);
        QStringList entries;
        // Reserving 200000 slots up front avoids repeated regrowth while the list is filled.
        entries.reserve(200000);
        for (int i = 0; i < 200000; ++i)
            entries.append(QStringLiteral("user%1@example.org").arg(i));
        for (int i : matches)
            entries[i] = QStringLiteral("jean.dupont@mail.fr");
        FakeListBox list(entries);
        SelectFirstMatch(list, "DUPONT@", start);
        QCOMPARE(list.current(), found);
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot; the .moc include below
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestSelectFirstMatch)
#include "tst_selectfirstmatch.moc"
