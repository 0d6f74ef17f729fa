#include "handlerguard.h"

#include "errorbox.h"
#include "exception.h"

#include <new>

bool runGuarded(QWidget *form, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const Exception &error) {
        showErrorBox(form, error.message());
    } catch (const std::bad_alloc &) {
        // A large file or list can exhaust memory; the library's own text says nothing to a user.
        showErrorBox(form, QStringLiteral("Mémoire insuffisante"));
    } catch (const std::exception &error) {
        showErrorBox(form, QString::fromUtf8(error.what()));
    }
    return false;
}
