// Large and repeated input on the road of a dropped file with "Extraction automatique" checked,
// as the window takes it: the list emptied, the load, the list filled with the lines, the
// extraction, the list filled with the addresses, then "Trier la liste" and the save. Nothing is
// painted. Prints seconds, entry counts, the peak memory (ru_maxrss) and, for repeated cycles, the
// resident memory after chosen cycles (/proc/self/statm), which shows any growth the peak hides.
//
//   bench_large_input file PATH                     one pass over an existing file
//   bench_large_input long-line DIR [--mb N]        one line of N MiB (default 200) with addresses
//   bench_large_input empty-lines DIR [--count N]   N empty lines (default 10000000)
//   bench_large_input cycles PATH [--cycles N]      N passes (default 1000) in one process
//
// The generated files are written in DIR and removed afterwards. The ANSI code set comes from
// the locale, as in the program, unless --ansi CODESET is given.
#include "addressextraction.h"
#include "checklistmodel.h"
#include "support/benchclock.h"
#include "textfile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::peakMiB;
using bench::seconds;

using bench::residentMiB;

double fileMiB(const QString &path)
{
    return double(QFileInfo(path).size()) / (1 << 20);
}

struct Pass
{
    double load = 0, extract = 0, sort = 0, save = 0;
    qsizetype lines = 0, addresses = 0;
};

// One drop of `path` followed by "Trier la liste" and a save to `savePath`, on the window's list
// model. The list starts unsorted, as in a new window.
Pass dropSortAndSave(CheckListModel &model, const QString &path, const QString &savePath)
{
    Pass pass;
    model.setSorted(false);
    model.clear();
    auto start = Clock::now();
    TextFile::Content content = TextFile::load(path);
    pass.lines = content.lines.size();
    model.assign(std::move(content.lines));
    model.setEncoding(content.encoding);
    pass.load = seconds(start);

    start = Clock::now();
    EntryList addresses = extractAddresses(model.entries());
    model.assign(std::move(addresses));
    model.setEncoding(TextEncoding::ansi());
    pass.addresses = model.rowCount();
    pass.extract = seconds(start);

    start = Clock::now();
    model.setSorted(true);
    pass.sort = seconds(start);

    start = Clock::now();
    TextFile::save(savePath, model.entries(), model.encoding());
    pass.save = seconds(start);
    return pass;
}

void printStages(const char *what, const QString &path, const Pass &pass)
{
    std::printf("%s: %.0f MiB, %lld lines, %lld addresses\n", what, fileMiB(path),
                static_cast<long long>(pass.lines), static_cast<long long>(pass.addresses));
    std::printf("  load + list filled   %8.3f s\n  extraction + list    %8.3f s\n"
                "  sort                 %8.3f s\n  save                 %8.3f s\n",
                pass.load, pass.extract, pass.sort, pass.save);
}

void printPass(const char *what, const QString &path, const Pass &pass)
{
    printStages(what, path, pass);
    const double sizeMiB = fileMiB(path);
    const double peak = peakMiB();
    std::printf("RESULT %s size_mib=%.0f total_s=%.3f peak_mib=%.0f peak_ratio=%.2f\n", what, sizeMiB,
                pass.load + pass.extract + pass.sort + pass.save, peak, sizeMiB > 0 ? peak / sizeMiB : 0.0);
}

int runOnce(const char *what, const QString &path, const QString &savePath)
{
    CheckListModel model;
    const Pass pass = dropSortAndSave(model, path, savePath);
    printPass(what, path, pass);
    QFile::remove(savePath);
    return 0;
}

// Writes DIR/parvane-WHAT.txt of `block` repeated `count` times and then `tail`, runs one pass
// over it, and removes it.
int runGenerated(const char *what, const QString &dir, const QByteArray &block, qint64 count,
                 const QByteArray &tail)
{
    const QString path = QDir(dir).filePath(QStringLiteral("parvane-%1.txt").arg(QLatin1String(what)));
    QFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (qint64 i = 0; written && i < count; ++i)
        written = file.write(block) == block.size();
    written = written && file.write(tail) == tail.size();
    file.close();
    const int result = written ? runOnce(what, path, path + QStringLiteral(".saved")) : 1;
    if (!written)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    QFile::remove(path);
    return result;
}

// French prose in Windows-1252 with an address every few hundred bytes, without any line end.
QByteArray longLineBlock()
{
    QByteArray block;
    for (int i = 0; i < 8; ++i)
        block += "nous avons bien re\xE7u votre demande concernant l'\xE9t\xE9 prochain, \"merci\" ";
    return block + "contact7@exemple.fr ";
}

int runCycles(const QString &path, int cycles)
{
    const QString savePath =
        QDir::temp().filePath(QStringLiteral("parvane-bench-cycles-%1.txt").arg(getpid()));
    CheckListModel model;
    Pass first;
    double total = 0;
    const auto start = Clock::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const Pass pass = dropSortAndSave(model, path, savePath);
        total += pass.load + pass.extract + pass.sort + pass.save;
        if (cycle == 1)
            first = pass;
        if (cycle == 1 || cycle == 2 || cycle == 10 || cycle == 100 || cycle % 1000 == 0 || cycle == cycles)
            std::printf("cycle %5d  resident %7.1f MiB  peak %7.1f MiB\n", cycle, residentMiB(), peakMiB());
    }
    QFile::remove(savePath);
    printStages("cycle 1", path, first);
    std::printf("RESULT cycles=%d mean_cycle_ms=%.2f wall_s=%.1f resident_mib=%.1f peak_mib=%.1f\n", cycles,
                total * 1000 / cycles, seconds(start), residentMiB(), peakMiB());
    return 0;
}

qint64 option(int argc, char *argv[], const char *name, qint64 fallback)
{
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return QByteArray(argv[i + 1]).toLongLong();
    }
    return fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s file PATH | long-line DIR [--mb N] | empty-lines DIR [--count N] | "
                     "cycles PATH [--cycles N]   [--ansi CODESET]\n",
                     argv[0]);
        return 2;
    }
    TextEncoding::initAnsiFromLocale();
    QCoreApplication application(argc, argv);
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--ansi") == 0)
            TextEncoding::setAnsiCodeSetForTests(argv[i + 1]);
    }
    const QByteArray scenario = argv[1];
    const QString target = QString::fromLocal8Bit(argv[2]);
    std::printf("ANSI code set %s, %d threads\n", TextEncoding::ansiCodeSet().constData(), parallelThreads());
    try {
        if (scenario == "file")
            return runOnce("file", target,
                           QDir::temp().filePath(QStringLiteral("parvane-bench-large-save.txt")));
        if (scenario == "long-line") {
            const QByteArray block = longLineBlock();
            return runGenerated("long-line", target, block,
                                (option(argc, argv, "--mb", 200) << 20) / block.size(), "fin@exemple.fr");
        }
        if (scenario == "empty-lines") {
            const qint64 count = option(argc, argv, "--count", 10'000'000);
            return runGenerated("empty-lines", target, QByteArray("\r\n").repeated(1000), count / 1000,
                                QByteArray("\r\n").repeated(count % 1000));
        }
        if (scenario == "cycles")
            return runCycles(target, int(option(argc, argv, "--cycles", 1000)));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "unknown scenario %s\n", argv[1]);
    return 2;
}
