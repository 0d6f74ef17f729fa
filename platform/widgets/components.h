// The components a form owns, in the order they were created: our forms create every component
// as a QObject descendant of the form, in their table's order.
#pragma once

#include <QList>

class QObject;

// The form's descendants in the order in which they were created, whichever of them owns which.
[[nodiscard]] QList<QObject *> ownedComponents(const QObject *form);
