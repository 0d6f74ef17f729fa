// Fuzzes SplitToArray, the split of a stored geometry value at its separator.
//
// Input: the first byte gives the separator's length, 0 to 3 (its low two bits), and how the rest
// becomes text: each byte one Latin-1 character (bit 2 clear) or pairs of bytes UTF-16 code units;
// the separator is the text's first characters, the text the remainder.
//
// Properties:
// - the fields are those of the rule followed literally: take the text before the leftmost
//   occurrence, cut the text behind it, again; a non-empty remainder is the last field;
// - no field holds the separator;
// - the fields joined by the separator give the text back, or the text without the one separator
//   that ended it (a separator at the very end adds no empty field).
#include "fuzzsupport.h"
#include "mq32_ini.h"

namespace {

// The leftmost occurrence, compared code unit by code unit.
qsizetype leftmost(QStringView text, QStringView separator)
{
    for (qsizetype at = 0; at + separator.size() <= text.size(); ++at) {
        if (text.mid(at, separator.size()) == separator)
            return at;
    }
    return -1;
}

QStringList referenceSplit(QString text, const QString &separator)
{
    QStringList fields;
    if (!separator.isEmpty()) {
        for (qsizetype at; (at = leftmost(text, separator)) >= 0;) {
            fields.append(text.left(at));
            text.remove(0, at + separator.size());
        }
    }
    if (!text.isEmpty())
        fields.append(text);
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString all =
        data[0] & 4 ? textFromUtf16LE(data + 1, size - 1)
                    : QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString separator = all.left(data[0] & 3);
    const QString text = all.mid(separator.size());

    const QStringList fields = SplitToArray(text, separator);
    FUZZ_CHECK_EQUAL(fields, referenceSplit(text, separator));
    if (!separator.isEmpty()) {
        for (const QString &field : fields)
            FUZZ_CHECK(!field.contains(separator));
    }
    const QString joined = fields.join(separator);
    FUZZ_CHECK(joined == text || (!separator.isEmpty() && joined + separator == text));
    return 0;
}
