#include "listcommands.h"

#include "addressextraction.h"
#include "checklistmodel.h"
#include "textencoding.h"

#include <QClipboard>
#include <QGuiApplication>

int replaceByAddresses(CheckListModel &list, qsizetype maxEntries)
{
    // The tokens are gathered apart, so that a failure leaves the list as it was.
    EntryList addresses = extractAddresses(list.entries(), defaultExtractionTuning(), maxEntries);
    list.assign(std::move(addresses));
    list.setEncoding(TextEncoding::ansi());
    return list.rowCount();
}

QString copyConfirmation(int count)
{
    return QStringLiteral("%1 adresses copiées dans le presse papier\r\n\r\nCTRL+V pour les coller")
        .arg(count);
}

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}
