/*
 * Decides, the way QLabel does, whether a label's text is markup. If it is, renders it through a
 * QTextDocument to get the plain text, so "<b>3</b> files" gives "3 files".
 */
#include "labeltext.h"

#include <QLabel>
#include <QTextDocument>

QString shownText(const QLabel &label)
{
    const QString text = label.text();
    const bool markup = label.textFormat() == Qt::RichText || label.textFormat() == Qt::MarkdownText ||
                        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup)
        return text;
    QTextDocument document;
    if (label.textFormat() == Qt::MarkdownText)
        document.setMarkdown(text);
    else
        document.setHtml(text);
    return document.toPlainText();
}
