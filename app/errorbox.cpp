/*
 * Shows an escaped error's message, with a closing dot added where needed.
 */
#include "errorbox.h"

#include "applicationtitle.h"
#include "dialogs.h"

QString errorBoxText(const QString &message)
{
    // An empty message gets no dot.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(QWidget *parent, const QString &message)
{
    Dialogs::instance().showError(parent, applicationTitle(), errorBoxText(message));
}
