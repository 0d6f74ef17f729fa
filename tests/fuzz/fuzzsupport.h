// What the fuzz targets share: a broken property stops the run as a finding, fuzz bytes become
// text, and the files a target writes go to one private folder.
#pragma once

#include "entrylist.h"
#include "parallelfor.h"
#include "textfixtures.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>

// Reports the property and both sides, then aborts: libFuzzer keeps the input as a crash file.
[[noreturn]] void fuzzFail(const char *file, int line, const char *property, const QString &detail = {});

// Where the two sides are shown, code units outside printable ASCII read as \uXXXX.
[[nodiscard]] QString describe(QStringView text);
[[nodiscard]] QString describe(const QStringList &texts);
[[nodiscard]] QString describe(const QByteArray &bytes);
[[nodiscard]] QString describe(std::optional<std::int32_t> value);

template <typename T>
void fuzzCheckEqual(const T &actual, const T &expected, const char *file, int line, const char *property)
{
    if (!(actual == expected))
        fuzzFail(file, line, property,
                 QStringLiteral("actual:   %1\nexpected: %2").arg(describe(actual), describe(expected)));
}

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            fuzzFail(__FILE__, __LINE__, #condition);                                                        \
    } while (false)
#define FUZZ_CHECK_EQUAL(actual, expected)                                                                   \
    fuzzCheckEqual((actual), (expected), __FILE__, __LINE__, #actual " == " #expected)

// Pairs of bytes as UTF-16 code units, low byte first; an odd last byte is dropped. Every code
// unit can be reached, unpaired surrogates included.
[[nodiscard]] QString textFromUtf16LE(const std::uint8_t *data, std::size_t size);
// One code unit per byte: a byte below 0x80 is that ASCII unit; the others pick a unit that case
// mapping or collation treat apart (dotless i, long s, the Kelvin sign, accents precomposed and
// combining, ligatures, ignorable and full-width forms, surrogate halves ...), so that short
// inputs reach them.
[[nodiscard]] QString textFromBytes(const std::uint8_t *data, std::size_t size);
// The text cut at every code unit of `ends`, which no piece then holds.
[[nodiscard]] QStringList piecesBetween(QStringView text, QStringView ends);

// A file in a folder of this process, removed when the process ends normally.
[[nodiscard]] QString fuzzFilePath(const QString &name);
void writeFileBytes(const QString &path, const QByteArray &bytes);
[[nodiscard]] QByteArray readFileBytes(const QString &path);

// Sets the ANSI code set by a name Qt knows, unless it is already the one in use: building a code
// set's tables costs a fraction of a millisecond, too much for every input.
void useAnsiCodeSet(const char *codeSet);

// Parallel from the smallest input on, in pieces of about `pieceSize` units. Also gives the
// global pool at least four threads, so the parallel path runs on a machine of one core too.
[[nodiscard]] ParallelTuning smallPiecesTuning(std::size_t pieceSize);
