/*
 * Registers the resource table named parvane, built into the program.
 */
#include "appresources.h"

#include <QtGlobal>

void initResources()
{
    Q_INIT_RESOURCE(parvane);
}
