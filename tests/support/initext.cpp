/*
 * Scans INI text line by line, tracking whether the current [section] header matches. It also
 * parses a stored "left:top:width:height" into a QRect.
 */
#include "initext.h"

#include <QFile>
#include <QRegularExpression>

namespace IniText {

std::optional<QString> value(const QString &path, const QString &section, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inSection = false;
    for (QByteArray line : file.readAll().split('\n')) {
        // Trimming also drops the "\r" at the end of CRLF lines.
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            // For example, "[ Main ]" matches "main". Every header resets the state, so a section
            // that is opened again later is searched again.
            inSection = text.mid(1, text.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without "=" and lines with an empty key. The first matching key
        // wins.
        if (inSection && equals > 0 && text.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return text.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

std::optional<QRect> geometry(const QString &value)
{
    static const QRegularExpression shape(QStringLiteral("^(-?\\d+):(-?\\d+):(-?\\d+):(-?\\d+)$"));
    const QRegularExpressionMatch match = shape.match(value);
    if (!match.hasMatch())
        return std::nullopt;
    // For example, "-8:20:640:480" gives QRect(-8, 20, 640, 480). "1:2:3" and "+1:2:3:4" fail the
    // anchored pattern.
    return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                 match.captured(4).toInt());
}

} // namespace IniText
