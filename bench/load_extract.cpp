// Times the road of a dropped file with "Extraction automatique" checked: the load, the list
// filled with the lines, the extraction, the list filled with the addresses; then the save of the
// addresses; then the same road as the window takes it, the addresses read in one pass without
// the lines. Prints per stage the seconds, the entry counts and the peak memory (ru_maxrss).
//
//   bench_load_extract FILE [--repeat N] [--ansi CODESET] [--save PATH] [--only one-pass|count]
//
// --only one-pass times the window's road alone (the file's addresses read in one pass, the list
// filled), with the page faults it took; --only count prints the number of addresses that the
// load followed by the extraction gives, and nothing else. Without --ansi the ANSI code set comes
// from the locale, as in the program.
#include "addressextraction.h"
#include "addressreading.h"
#include "support/benchclock.h"
#include "textfile.h"

#include "checklistmodel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::Clock;
using bench::peakMiB;
using bench::seconds;

void report(const char *stage, double time, qsizetype entries)
{
    std::printf("  %-22s %8.3f s  %10lld entries  peak %7.0f MiB\n", stage, time,
                static_cast<long long>(entries), peakMiB());
}

struct Run
{
    double load = 0, fillLines = 0, extract = 0, fillAddresses = 0, save = 0, onePass = 0;
    [[nodiscard]] double loadAndExtract() const { return load + fillLines + extract + fillAddresses; }
};

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

int onePassOnly(const QString &path, int repeat)
{
    std::printf("%d threads\n", parallelThreads());
    for (int r = 0; r < repeat; ++r) {
        CheckListModel model;
        const long faults = minorFaults();
        const auto start = Clock::now();
        const TextFile::Reader reader(path);
        std::optional<EntryList> found = readAddresses(reader);
        if (found)
            model.assign(std::move(*found));
        const double time = seconds(start);
        std::printf("one pass %8.3f s  %10d addresses  %8ld page faults  peak %7.0f MiB\n", time,
                    model.rowCount(), minorFaults() - faults, peakMiB());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--repeat N] [--ansi CODESET] [--save PATH]\n", argv[0]);
        return 2;
    }
    TextEncoding::initAnsiFromLocale();
    QCoreApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    int repeat = 3;
    QString savePath = QDir::temp().filePath(QStringLiteral("parvane-bench-save.txt"));
    QByteArray only;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--repeat") == 0)
            repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--ansi") == 0)
            TextEncoding::setAnsiCodeSetForTests(argv[i + 1]);
        else if (std::strcmp(argv[i], "--save") == 0)
            savePath = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    if (only == "count") {
        std::printf("%lld\n", static_cast<long long>(extractAddresses(TextFile::load(path).lines).size()));
        return 0;
    }
    if (only == "one-pass")
        return onePassOnly(path, repeat);
    std::printf("file %s, ANSI code set %s, %d threads\n", argv[1], TextEncoding::ansiCodeSet().constData(),
                parallelThreads());

    std::vector<Run> runs;
    for (int r = 0; r < repeat; ++r) {
        std::printf("run %d\n", r + 1);
        Run run;
        CheckListModel model;
        model.clear(); // the drop empties the list first
        auto start = Clock::now();
        TextFile::Content content = TextFile::load(path);
        run.load = seconds(start);
        report("load", run.load, content.lines.size());

        start = Clock::now();
        model.assign(std::move(content.lines));
        model.setEncoding(content.encoding);
        run.fillLines = seconds(start);
        report("list filled (lines)", run.fillLines, model.rowCount());

        // (The drop stores the path in the settings file here: one small file write, not timed.)
        start = Clock::now();
        EntryList addresses = extractAddresses(model.entries());
        run.extract = seconds(start);
        report("extraction", run.extract, addresses.size());

        start = Clock::now();
        model.assign(std::move(addresses));
        model.setEncoding(TextEncoding::ansi());
        run.fillAddresses = seconds(start);
        report("list filled (addr.)", run.fillAddresses, model.rowCount());
        const EntryList &saved = model.entries();
        const TextEncoding savedEncoding = model.encoding();
        start = Clock::now();
        TextFile::save(savePath, saved, savedEncoding);
        run.save = seconds(start);
        report("save (addresses)", run.save, saved.size());
        std::printf("  %-22s %8.3f s\n", "load + extraction", run.loadAndExtract());

        model.clear();
        start = Clock::now();
        const TextFile::Reader reader(path);
        std::optional<EntryList> found = readAddresses(reader);
        const qsizetype count = found ? found->size() : -1;
        if (found)
            model.assign(std::move(*found));
        run.onePass = seconds(start);
        report("addresses, one pass", run.onePass, count);
        if (count != model.rowCount() || count != saved.size())
            std::printf("  MISMATCH: %lld addresses in one pass\n", static_cast<long long>(count));
        runs.push_back(run);
    }
    QFile::remove(savePath);

    const auto best = std::min_element(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        return a.loadAndExtract() < b.loadAndExtract();
    });
    // The first run pays for fresh memory (page faults); later runs reuse what the system freed.
    std::printf(
        "RESULT load_extract_s=%.3f first_run_s=%.3f load_s=%.3f extract_s=%.3f fill_s=%.3f save_s=%.3f "
        "one_pass_s=%.3f peak_mib=%.0f\n",
        best->loadAndExtract(), runs.front().loadAndExtract(), best->load, best->extract,
        best->fillLines + best->fillAddresses, best->save,
        std::min_element(runs.begin(), runs.end(),
                         [](const Run &a, const Run &b) { return a.onePass < b.onePass; })
            ->onePass,
        peakMiB());
    return 0;
}
