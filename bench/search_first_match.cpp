// Times the search box's first-match search over three million address-like entries: a text
// that matches nothing (every entry read) and one that matches near the end, with the search
// spread over 1, 2 and all cores of the thread pool.
#include "entrylist.h"
#include "listboxinterface.h"
#include "mq32_LISTES.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kEntries = 3'000'000;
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

EntryList addressLikeEntries()
{
    static const char *const first[] = {"jean", "marie", "pierre", "sophie", "luc", "camille", "anne", "paul"};
    static const char *const last[] = {"martin", "bernard", "dubois", "thomas", "robert", "richard", "petit"};
    static const char *const domains[] = {"gmail.com", "orange.fr", "free.fr", "laposte.net", "yahoo.fr",
                                          "entreprise-exemple.com"};
    std::mt19937 random(42);
    EntryList entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const QString entry = QStringLiteral("%1.%2%3@%4")
                                  .arg(QLatin1String(first[random() % std::size(first)]),
                                       QLatin1String(last[random() % std::size(last)]))
                                  .arg(random() % 10000)
                                  .arg(QLatin1String(domains[random() % std::size(domains)]));
        entries.append(entry);
    }
    return entries;
}

void time(EntryListBox &list, const char *label, const QString &needle)
{
    std::vector<double> ms;
    int found = -1;
    for (int run = 0; run < kRuns; ++run) {
        list.clearSelection();
        QElapsedTimer timer;
        timer.start();
        SelectFirstMatch(list, needle, 0);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        found = list.selected();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-34s found %8d   median %7.2f ms   best %7.2f ms\n", label, found, ms[ms.size() / 2],
                ms.front());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const EntryList entries = addressLikeEntries();
    const int nearEnd = kEntries - 10;
    EntryList withMatch;
    for (qsizetype i = 0; i < entries.size(); ++i)
        withMatch.append(i == nearEnd ? QStringView(u"zoe.quenelle@exemple.org") : entries.at(i));

    qint64 units = 0;
    for (qsizetype i = 0; i < withMatch.size(); ++i)
        units += withMatch.at(i).size();
    std::printf("%d entries, %.1f UTF-16 units each on average\n", kEntries, double(units) / kEntries);

    EntryListBox list(withMatch);
    {
        // The floor: reading every entry's first and last unit through the interface, on one core.
        std::vector<double> ms;
        unsigned sum = 0;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < list.itemCount(); ++i) {
                const QStringView text = list.itemText(i);
                sum += text.front().unicode() + text.back().unicode();
            }
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("reading every entry on one core: median %.2f ms (%u)\n", ms[ms.size() / 2], sum % 10);
    }
    const int cores = QThreadPool::globalInstance()->maxThreadCount();
    for (int threads : {1, 2, cores}) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        std::printf("thread pool of %d:\n", threads);
        time(list, "no match, rare first letter", QStringLiteral("QWERTY"));
        time(list, "no match, frequent first letter", QStringLiteral("e.z"));
        time(list, "no match, one letter", QStringLiteral("w"));
        time(list, "match near the end", QStringLiteral("QUENELLE"));
    }
    return 0;
}
