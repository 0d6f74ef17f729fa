// The window geometry kept in the settings file, and the split of its value.
#include "mq32_ini.h"

#include "integertext.h"
#include "windowbounds.h"
#include "workarea.h"

#include <QWidget>

namespace {

// left:top:width:height in signed decimal: the position of the window's frame and its outer size.
QString geometryValue(const WindowBounds &bounds)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(bounds.left())
        .arg(bounds.top())
        .arg(bounds.width())
        .arg(bounds.height());
}

} // namespace

void SaveFormGeometry(QWidget *form, const QString &iniPath)
{
    IniWriteString(ExeBaseName(), form->objectName(), geometryValue(WindowBounds(form)), iniPath);
}

void RestoreFormGeometry(QWidget *form, const QString &iniPath)
{
    WindowBounds bounds(form);
    // Nothing stored is told from the key being absent, not from the value it gives: a window
    // stored at 0,0 goes there.
    const std::optional<QString> stored = IniReadStoredString(ExeBaseName(), form->objectName(), iniPath);
    const TarrayOfString fields = SplitToArray(stored.value_or(geometryValue(bounds)), QStringLiteral(":"));
    // A missing field fails like an empty one. Without a stored value every field is the form's own
    // value and is not set again: that would place a window the system has yet to place, and take
    // its inner size for its outer one before it has a frame. The rules below still apply.
    const auto apply = [&](qsizetype index, void (WindowBounds::*set)(qint64)) {
        const qint64 value = IntegerText::toInt(index < fields.size() ? fields[index] : QString());
        if (stored)
            (bounds.*set)(value);
    };

    // Each value is set alone, read back, then pulled back towards the work area, which is asked
    // anew each time. Left is brought back by the width the form has before its own is set. The
    // arithmetic is 64-bit: a stored value near the int limits cannot overflow it.
    apply(0, &WindowBounds::setLeft);
    if (bounds.left() > WorkArea::size().width())
        bounds.setLeft(qint64(WorkArea::size().width()) - bounds.width());

    apply(1, &WindowBounds::setTop);
    if (bounds.top() < 0)
        bounds.setTop(0);

    apply(2, &WindowBounds::setWidth);
    if (bounds.width() > WorkArea::size().width())
        bounds.setWidth(WorkArea::size().width());

    apply(3, &WindowBounds::setHeight);
    if (bounds.height() > WorkArea::size().height())
        bounds.setHeight(WorkArea::size().height());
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
