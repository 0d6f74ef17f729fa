#include "handlerguard.h"

#include "errorbox.h"
#include "exception.h"

bool runGuarded(QWidget *form, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Exception &error) {
        showErrorBox(form, error.message());
    } catch (const std::exception &error) {
        showErrorBox(form, QString::fromUtf8(error.what()));
    }
    return false;
}
