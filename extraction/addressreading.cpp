#include "addressreading.h"

#include "addressextraction.h"

#include <memory>

namespace {

// Keeps the tokens that hold "@" of each line; its split is reused from line to line.
class AddressKeeper : public LineKeeper
{
public:
    void keep(QStringView line, CopiedEntries &kept) override
    {
        AddressTokens::forEachIn(line, m_splitter,
                                 [&kept](const DelimitedText::Token &token) { kept.append(token.text); });
    }

private:
    DelimitedText m_splitter;
};

} // namespace

std::optional<EntryList> readAddresses(const TextFile::Reader &reader, const ParallelTuning &tuning,
                                       qsizetype maxLines, qsizetype maxTokens)
{
    return reader.keptOfLines([] { return std::make_unique<AddressKeeper>(); }, tuning, maxLines, maxTokens);
}
