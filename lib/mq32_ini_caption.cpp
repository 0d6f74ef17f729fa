// The window caption: the executable's name, version and date.
#include "mq32_ini.h"

#include "dateformat.h"
#include "executableinfo.h"

#include <initializer_list>

namespace {

constexpr QStringView kCaptionFormat = u"%s %s | Quenlor ***{:- %s | %s";

// Only "a" to "z" change; every other character, accented letters included, stays.
QString asciiUpperCase(QString text)
{
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

// Fills each "%s" with the next text in turn; the texts themselves are never read as formats.
QString fill(QStringView format, std::initializer_list<QString> texts)
{
    QString result;
    auto next = texts.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && next != texts.end()) {
            result += *next++;
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

} // namespace

QString ExeVersionText()
{
    // A file without a version block counts as the version with all bits set.
    const auto block = ExecutableInfo::versionBlock(ExecutableInfo::path());
    const std::uint32_t version = block ? block->fileVersionMS : 0xFFFFFFFFu;
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xFFFFu);
}

QString ExeFileDateText(const QString &dateFormat)
{
    const auto written = ExecutableInfo::lastWriteTime(ExecutableInfo::path());
    return written ? DateFormat::format(written->date(), dateFormat) : QString();
}

QString BuildWindowCaption(const QString &extraText, const QString &dateFormat)
{
    return fill(kCaptionFormat,
                {asciiUpperCase(ExeBaseName()), ExeVersionText(), extraText, ExeFileDateText(dateFormat)});
}
