// Times the search box's first-match search over three million address-like entries: texts that
// match nothing (every entry is read) and one that matches near the end, with the thread pool
// limited to 1, 2 and all cores. The floor is the time to read every entry once on one core.
// Beside it, what the check list pays once per new content for its horizontal scroll bar: the
// width of the widest row over every entry, in the list's font, which must cost no more than a
// keystroke of the search. Runs on Qt's offscreen platform unless another is set.
#include "checklistbox.h"
#include "checklistdelegate.h"
#include "checklistmodel.h"
#include "entrylist.h"
#include "listboxinterface.h"
#include "mq32_LISTES.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <random>
#include <vector>

namespace {

constexpr int kEntries = 3'000'000;
constexpr int kNearEnd = kEntries - 10;
constexpr int kRuns = 15;

class EntryListBox : public ListBoxInterface
{
public:
    explicit EntryListBox(const EntryList &entries) : m_entries(entries) {}
    [[nodiscard]] int itemCount() const override { return int(m_entries.size()); }
    [[nodiscard]] QStringView itemText(int index) const override { return m_entries.at(index); }
    void selectItem(int index) override { m_selected = index; }
    [[nodiscard]] int selected() const { return m_selected; }
    void clearSelection() { m_selected = -1; }

private:
    const EntryList &m_entries;
    int m_selected = -1;
};

// first.last1234@domain, and one entry near the end that the last text finds.
EntryList addressLikeEntries()
{
    static const char *const first[] = {"jean", "marie",   "pierre", "sophie",
                                        "luc",  "camille", "anne",   "paul"};
    static const char *const last[] = {"martin", "bernard", "dubois", "thomas", "robert", "richard", "petit"};
    static const char *const domains[] = {"gmail.com",   "orange.fr", "free.fr",
                                          "laposte.net", "yahoo.fr",  "entreprise-exemple.com"};
    std::mt19937 random(42);
    EntryList entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        if (i == kNearEnd) {
            entries.append(u"zoe.quenelle@exemple.org");
            continue;
        }
        entries.append(QStringLiteral("%1.%2%3@%4")
                           .arg(QLatin1String(first[random() % std::size(first)]),
                                QLatin1String(last[random() % std::size(last)]))
                           .arg(random() % 10000)
                           .arg(QLatin1String(domains[random() % std::size(domains)])));
    }
    return entries;
}

// Median and best of the runs, in milliseconds.
template <typename Work> std::pair<double, double> timeRuns(Work work)
{
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

void timeSearch(EntryListBox &list, const char *label, const QString &text)
{
    const auto [median, best] = timeRuns([&] {
        list.clearSelection();
        SelectFirstMatch(list, text, 0);
    });
    std::printf("  %-34s found %8d   median %7.2f ms   best %7.2f ms\n", label, list.selected(), median,
                best);
}

// The check list as the window builds it, its view options opened for the bench.
class MeasuredList : public CheckListBox
{
public:
    MeasuredList()
    {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(13);
        setFont(font);
    }
    [[nodiscard]] int widest()
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return static_cast<CheckListDelegate *>(itemDelegate())->widestRowWidth(option, *listModel());
    }
};

void timeWidth(MeasuredList &view)
{
    int widest = 0;
    const auto [median, best] = timeRuns([&] { widest = view.widest(); });
    std::printf("  %-34s %5d px   median %7.2f ms   best %7.2f ms\n", "width of the widest row", widest,
                median, best);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const EntryList entries = addressLikeEntries();
    MeasuredList view;
    view.listModel()->assign(entries);
    EntryListBox list(entries);

    qint64 units = 0;
    for (qsizetype i = 0; i < entries.size(); ++i)
        units += entries.at(i).size();
    std::printf("%d entries, %.1f UTF-16 units each on average\n", kEntries, double(units) / kEntries);

    unsigned sum = 0;
    const auto [floorMedian, floorBest] = timeRuns([&] {
        for (int i = 0; i < list.itemCount(); ++i) {
            const QStringView text = list.itemText(i);
            sum += text.front().unicode() + text.back().unicode();
        }
    });
    std::printf("floor, reading every entry on one core: median %.2f ms   best %.2f ms   (%u)\n", floorMedian,
                floorBest, sum % 10);

    const int cores = QThreadPool::globalInstance()->maxThreadCount();
    for (int threads : {1, 2, cores}) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        std::printf("thread pool of %d:\n", threads);
        timeSearch(list, "no match, rare first letter", QStringLiteral("QWERTY"));
        timeSearch(list, "no match, frequent first letters", QStringLiteral("e.z"));
        timeSearch(list, "no match, one letter", QStringLiteral("w"));
        timeSearch(list, "match near the end", QStringLiteral("QUENELLE"));
        timeWidth(view);
    }
    return 0;
}
