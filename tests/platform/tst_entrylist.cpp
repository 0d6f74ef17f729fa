/*
 * Checks EntryList, a list of strings, in three ways. Appended text is copied in and reads back in
 * order, including empty entries and an entry of several megabytes. Spans that point into a shared
 * TextBuffer stay readable after the caller and the source list let go of it. permute reorders
 * entries by a list of indexes.
 */
#include "entrylist.h"

#include <QTest>

class TestEntryList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendCopiesAndKeepsOrder()
    {
        EntryList list;
        // 3 << 20 is 3,145,728 UTF-16 units.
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
        buffer->setSize(10);
        EntryList first;
        const auto index = first.addBuffer(buffer);
        // The span starts at offset 5 and is 5 units long, so in "line1line2" it covers "line2".
        first.appendSpan(index, 5, 5);
        EntryList second;
        second.append(u"own");
        second.appendList(first);
        // After this reset and first.clear(), only second can still hold the buffer. at(1) reading
        // "line2" therefore shows that appendList kept its own reference.
        buffer.reset(); // the lists keep it alive
        first.clear();
        QCOMPARE(second.size(), 2);
        QCOMPARE(second.at(0), u"own");
        QCOMPARE(second.at(1), u"line2");
    }

    void permuteReordersEntries()
    {
        EntryList list;
        for (const char16_t *s : {u"c", u"a", u"b"})
            list.append(QStringView(s));
        // The new position i takes the old entry at index i. From c, a, b: position 0 gets old 1
        // ("a"), position 1 gets old 2 ("b"), position 2 gets old 0 ("c").
        list.permute({1, 2, 0});
        QCOMPARE(list.at(0), u"a");
        QCOMPARE(list.at(1), u"b");
        QCOMPARE(list.at(2), u"c");
    }
};

QTEST_GUILESS_MAIN(TestEntryList)
#include "tst_entrylist.moc"
