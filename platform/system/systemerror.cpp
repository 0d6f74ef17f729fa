#include "systemerror.h"

#include <cstring>

QString withoutTrailingStops(QString text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text[end - 1];
        if (c != u'.' && c != u'\r' && c != u'\n' && !c.isSpace())
            break;
        --end;
    }
    text.truncate(end);
    return text;
}

QString systemErrorText(int errorNumber)
{
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char *text = strerror_r(errorNumber, buffer, sizeof buffer);
    return withoutTrailingStops(QString::fromLocal8Bit(text));
}
