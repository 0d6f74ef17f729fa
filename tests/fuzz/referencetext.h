// Plain, slow reference forms of the text rules, written from the rules themselves, that the fuzz
// targets hold the fast text layer against.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// UTF-8 by the Unicode practice of maximal subparts: a sequence cut short by a byte that cannot
// continue it gives one U+FFFD, and that byte starts afresh.
[[nodiscard]] QString referenceDecodeUtf8(QByteArrayView bytes);
// A surrogate that is not half of a pair becomes U+FFFD.
[[nodiscard]] QByteArray referenceEncodeUtf8(QStringView text);
// Two bytes a code unit, as they stand; an odd last byte is dropped.
[[nodiscard]] QString referenceDecodeUtf16(QByteArrayView bytes, bool bigEndian);
[[nodiscard]] QByteArray referenceEncodeUtf16(QStringView text, bool bigEndian);
// Lines ended by CR, LF, CR LF or NUL; text after the last line end makes a last line.
[[nodiscard]] QStringList referenceLines(QStringView text);

// Whether the bytes begin with the mark of UTF-8 or UTF-16, which decides how a file is read.
[[nodiscard]] bool startsWithByteOrderMark(QByteArrayView bytes);
// Whether every code unit of the lines has a byte of its own in the single-byte ANSI code set,
// which decodes to that code unit again.
[[nodiscard]] bool ansiHasEveryUnit(const QStringList &lines);
