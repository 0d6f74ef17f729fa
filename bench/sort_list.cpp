// Times the check list at scale: collation sort of address-like entries (one thread against all
// cores), filling the model with ten million entries, the view's first layout, scrolling and
// type-ahead over them, and the memory they take.
//
// Usage: bench_sort_list [sort entries, default 3000000] [list entries, default 10000000; 0 times
// the sort alone]
#include "checklistbox.h"
#include "checklistmodel.h"
#include "collationorder.h"

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>
#include <random>

namespace {
// Builds count address-like strings: a word (capitalised one time in ten), "." or "_" at even
// odds, a second word, three times in ten a number from 0 to 99, then "@" and one of ten domains.
// The fixed seed 42 gives the same list on every run.
EntryList addresses(qsizetype count)
{
    static const char *const domains[] = {"gmail.com",   "orange.fr",    "free.fr",    "laposte.net",
                                          "yahoo.fr",    "hotmail.com",  "wanadoo.fr", "sfr.fr",
                                          "example.org", "univ-lyon1.fr"};
    std::mt19937 random(42);
    // shape draws 0 to 9: it serves as a one-in-ten, one-in-two or three-in-ten test and, twice
    // over, as the digits of the number.
    std::uniform_int_distribution<int> letter(0, 25), length(3, 10), domain(0, 9), shape(0, 9);
    EntryList list;
    list.reserve(count);
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        text.clear();
        const auto word = [&](bool capital) {
            const int n = length(random);
            for (int k = 0; k < n; ++k)
                text += QChar((capital && k == 0 ? 'A' : 'a') + letter(random));
        };
        word(shape(random) == 0);
        text += shape(random) < 5 ? QLatin1Char('.') : QLatin1Char('_');
        word(shape(random) == 0);
        if (shape(random) < 3)
            text += QString::number(shape(random) * 10 + shape(random));
        text += QLatin1Char('@');
        text += QLatin1String(domains[domain(random)]);
        list.append(text);
    }
    return list;
}

// A figure of /proc/self/status in KiB: "VmRSS:" now, "VmHWM:" the peak.
long statusKiB(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const auto size = qsizetype(std::strlen(field));
    for (const QByteArray &line : status.readAll().split('\n')) {
        // After the field name the line reads like "   12345 kB", so the first space-separated
        // word is the figure. A file that cannot be opened or a field that is missing gives -1.
        if (line.startsWith(field))
            return line.mid(size).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Restarts the peak ("VmHWM:") from the present resident size, once the heap has handed back
// what an earlier run freed.
void resetPeak()
{
    // Hands freed heap pages back to the system so that the resident size, and the peak restarted
    // from it, leaves out earlier runs.
    malloc_trim(0);
    // Writing "5" to clear_refs restarts the peak at the present resident size. If the file cannot
    // be opened, the peak still holds earlier runs.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    // Without a display the benchmark runs offscreen; a platform already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A count that is not a number reads as 0: a sort of no entries, or no list part at all.
    const qsizetype sortCount = argc > 1 ? QByteArray(argv[1]).toLongLong() : 3'000'000;
    const qsizetype listCount = argc > 2 ? QByteArray(argv[2]).toLongLong() : 10'000'000;
    std::printf("cores: %d, collation locale: %s\n", QThread::idealThreadCount(),
                qPrintable(listCollationLocale().name()));

    if (listCount > 0) {
        const long before = statusKiB();
        EntryList list = addresses(listCount);
        const long withEntries = statusKiB();
        CheckListBox box;
        box.resize(479, 350);
        box.show();
        // Lets the show take effect so the timings below leave out the window's own setup.
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // The list is moved in, so withModel minus withEntries is what the model adds on top of
        // the entries.
        box.listModel()->assign(std::move(list));
        std::printf("assign %lld entries: %.3f s\n", (long long)listCount, seconds(timer));
        const long withModel = statusKiB();
        timer.restart();
        // Forcing the layout and a synchronous repaint times the first layout now rather than at
        // some later event.
        box.doItemsLayout();
        box.viewport()->repaint();
        std::printf("first layout and paint: %.3f s\n", seconds(timer));
        const long withView = statusKiB();

        timer.restart();
        QScrollBar *bar = box.verticalScrollBar();
        constexpr int kScrolls = 200;
        for (int step = 0; step < kScrolls; ++step) {
            // The product is taken in 64 bits so maximum times step cannot overflow int. The 200
            // jumps spread from 0 up to 199/200 of the range.
            bar->setValue(int(qint64(bar->maximum()) * step / kScrolls));
            box.viewport()->repaint();
        }
        std::printf("scroll range %d, %d jumps with repaint: %.3f ms each\n", bar->maximum(), kScrolls,
                    seconds(timer) * 1000 / kScrolls);

        timer.restart();
        constexpr int kResizes = 20;
        for (int step = 0; step < kResizes; ++step) {
            // Alternates between 479x350 and 519x390 so every step changes the size; processEvents
            // delivers each resize.
            box.resize(479 + step % 2 * 40, 350 + step % 2 * 40);
            QApplication::processEvents();
        }
        std::printf("resize of the window with %lld entries: %.3f ms each\n", (long long)listCount,
                    seconds(timer) * 1000 / kResizes);

        // Entry 0 is selected first so the search starts from a known current entry.
        box.selectItem(0);
        timer.restart();
        box.keyboardSearch(QStringLiteral("zzzzzz")); // no entry starts so: the whole list is read
        std::printf("type-ahead miss over %lld entries: %.3f s\n", (long long)listCount, seconds(timer));

        timer.restart();
        box.selectItem(int(listCount / 2));
        box.viewport()->repaint();
        std::printf("selectItem in the middle with repaint: %.3f ms\n", seconds(timer) * 1000);

        timer.restart();
        box.setFocus();
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&box, &space);
        box.viewport()->repaint();
        QApplication::processEvents();
        std::printf("tick of the current entry by the space bar, with repaint: %.3f ms\n",
                    seconds(timer) * 1000);

        // The figures are KiB, so dividing by 1024 gives MB.
        std::printf("memory: entries %.0f MB, model adds %.0f MB, view layout adds %.0f MB (RSS)\n",
                    (withEntries - before) / 1024.0, (withModel - withEntries) / 1024.0,
                    (withView - withModel) / 1024.0);
    }
    {
        const EntryList list = addresses(sortCount);
        // With one or two cores the last run repeats an earlier thread count.
        for (int threads : {1, 2, QThread::idealThreadCount()}) {
            // Restarting the peak before each run, and reading before afterwards, makes the peak
            // figure that of this sort alone.
            resetPeak();
            const long before = statusKiB();
            QElapsedTimer timer;
            timer.start();
            const auto order = collationOrder(list, threads);
            std::printf("sort %lld entries, %d thread(s): %.3f s, peak memory +%.0f MB (order %.0f MB)\n",
                        (long long)sortCount, threads, seconds(timer),
                        (statusKiB("VmHWM:") - before) / 1024.0,
                        double(order.size() * sizeof order[0]) / (1 << 20));
        }
        CheckListModel model;
        model.assign(addresses(sortCount));
        // One entry is ticked before timing so the sort runs with a check state set.
        model.setChecked(0, true);
        QElapsedTimer timer;
        timer.start();
        model.setSorted(true);
        std::printf("CheckListModel::setSorted(true), %lld entries: %.3f s\n", (long long)sortCount,
                    seconds(timer));
    }

    return 0;
}
