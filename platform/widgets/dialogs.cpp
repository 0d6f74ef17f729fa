/*
 * Chooses which Dialogs implementation serves the program: an installed one if any, otherwise a
 * QtDialogs built on first use.
 */
#include "dialogs.h"

#include "qtdialogs.h"

namespace {
Dialogs *g_installed = nullptr;
}

Dialogs &Dialogs::instance()
{
    if (g_installed)
        return *g_installed;
    static QtDialogs real;
    return real;
}

void Dialogs::install(Dialogs *dialogs)
{
    // Passing nullptr goes back to the real Qt dialogs; the pointer is stored, never deleted here.
    g_installed = dialogs;
}
