/*
 * Checks EntryList, a list of text entries. Appended text is copied into the list's own storage,
 * while spans point into TextBuffer objects that the list holds by shared pointer. Lists can be
 * appended to one another, concatenated and reordered, and sizes are checked against count and
 * length limits.
 */
#include "entrylist.h"
#include "exception.h"

#include <QTest>

class TestEntryList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendCopiesAndKeepsOrder()
    {
        EntryList list;
        const QString big(3 << 20, QLatin1Char('x')); // forces a second, larger arena
        list.append(u"a@b");
        list.append(u"");
        list.append(big);
        list.append(u"z");
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0), u"a@b");
        QCOMPARE(list.at(1), u"");
        QCOMPARE(list.at(2), big);
        QCOMPARE(list.at(3), u"z");
    }

    void spansShareOneBufferAndSurviveAppendList()
    {
        auto buffer = std::make_shared<TextBuffer>(16);
        const char16_t text[] = u"line1line2";
        std::copy(text, text + 10, buffer->data());
        // The size set here counts the ten characters copied in, while the capacity is 16.
        buffer->setSize(10);
        EntryList first;
        const auto index = first.addBuffer(buffer);
        // Five characters from position 5 give line2.
        first.appendSpan(index, 5, 5);
        EntryList second;
        second.append(u"own");
        second.appendList(first);
        // Both the local pointer and the first list let go of the buffer, and second still reads
        // line2, so appendList shares the buffer with second.
        buffer.reset(); // the lists keep it alive
        first.clear();
        QCOMPARE(second.size(), 2);
        QCOMPARE(second.at(0), u"own");
        QCOMPARE(second.at(1), u"line2");
    }

    void concatenateKeepsOrderAndSharesBuffers()
    {
        auto buffer = std::make_shared<TextBuffer>(8);
        const char16_t text[] = u"abcdefgh";
        std::copy(text, text + 8, buffer->data());
        buffer->setSize(8);
        std::vector<EntryList> parts(3);
        parts[0].appendSpan(parts[0].addBuffer(buffer), 0, 2);
        parts[1].append(u"own");
        parts[2].adoptBuffersOf(parts[0]);
        // After adopting the buffers of parts[0], parts[2] takes one character from position 1 of
        // its entry ab, which gives b.
        parts[2].appendPartOf(parts[0], 0, 1, 1);
        parts[2].appendSpan(parts[2].addBuffer(buffer), 6, 2);
        const EntryList joined = EntryList::concatenate(std::move(parts));
        QCOMPARE(joined.size(), 4);
        QCOMPARE(joined.at(0), u"ab");
        QCOMPARE(joined.at(1), u"own");
        QCOMPARE(joined.at(2), u"b");
        QCOMPARE(joined.at(3), u"gh");
        // Equal pointers show that the entry still points into the shared buffer and was not
        // copied.
        QCOMPARE(joined.at(3).utf16(), buffer->data() + 6);
    }

    void capacityChecks()
    {
        // A count equal to the limit passes, and one above it throws.
        EntryList::checkCount(3, 3);
        QVERIFY_THROWS_EXCEPTION(EListCapacityError, EntryList::checkCount(4, 3));
        EntryList::checkLength(EntryList::kMaxLength);
        QVERIFY_THROWS_EXCEPTION(EListCapacityError, EntryList::checkLength(EntryList::kMaxLength + 1));
        QCOMPARE(EntryList::kMaxEntries, qsizetype(INT_MAX) - 1);
    }

    void permuteReordersEntries()
    {
        EntryList list;
        for (const char16_t *s : {u"c", u"a", u"b"})
            list.append(QStringView(s));
        // Position i gets the old entry whose index is element i of the permutation: c,a,b with
        // 1,2,0 gives a,b,c.
        list.permute({1, 2, 0});
        QCOMPARE(list.at(0), u"a");
        QCOMPARE(list.at(1), u"b");
        QCOMPARE(list.at(2), u"c");
    }
};

QTEST_GUILESS_MAIN(TestEntryList)
#include "tst_entrylist.moc"
