// The window geometry kept in the settings file, and the split of its value.
#include "mq32_ini.h"

#include "integertext.h"
#include "workarea.h"

#include <QWidget>

namespace {

// left:top:width:height in signed decimal; left and top are the window frame's position.
QString geometryValue(const QWidget *form)
{
    return QStringLiteral("%1:%2:%3:%4").arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height());
}

} // namespace

void SaveFormGeometry(QWidget *form, const QString &iniPath)
{
    IniWriteString(ExeBaseName(), form->objectName(), geometryValue(form), iniPath);
}

void RestoreFormGeometry(QWidget *form, const QString &iniPath)
{
    const QString stored = IniReadString(ExeBaseName(), form->objectName(), geometryValue(form), iniPath);
    const TarrayOfString fields = SplitToArray(stored, QStringLiteral(":"));
    // A missing field fails like an empty one.
    const auto field = [&fields](qsizetype index) {
        return IntegerText::toInt(index < fields.size() ? fields[index] : QString());
    };

    // Each value is set alone, read back, then pulled back towards the work area, which is asked
    // anew each time. Left is brought back by the width the form has before its own is set.
    form->move(field(0), form->y());
    if (form->x() > WorkArea::size().width())
        form->move(WorkArea::size().width() - form->width(), form->y());

    form->move(form->x(), field(1));
    if (form->y() < 0)
        form->move(form->x(), 0);

    form->resize(field(2), form->height());
    if (form->width() > WorkArea::size().width())
        form->resize(WorkArea::size().width(), form->height());

    form->resize(form->width(), field(3));
    if (form->height() > WorkArea::size().height())
        form->resize(form->width(), WorkArea::size().height());
}

TarrayOfString SplitToArray(const QString &text, const QString &separator)
{
    TarrayOfString fields;
    qsizetype from = 0;
    if (!separator.isEmpty()) {
        for (qsizetype at; (at = text.indexOf(separator, from, Qt::CaseSensitive)) >= 0;
             from = at + separator.size())
            fields.append(text.mid(from, at - from));
    }
    if (from < text.size())
        fields.append(text.mid(from));
    return fields;
}
