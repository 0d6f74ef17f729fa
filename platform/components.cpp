/*
 * Collects an object's descendants depth first, each child followed by its own descendants before
 * the next sibling.
 */
#include "components.h"

#include <QObject>

namespace {

void appendDescendants(const QObject *parent, QList<QObject *> &components)
{
    for (QObject *child : parent->children()) {
        components.append(child);
        appendDescendants(child, components);
    }
}

} // namespace

QList<QObject *> ownedComponents(const QObject *form)
{
    QList<QObject *> components;
    // The form itself is not in the list.
    appendDescendants(form, components);
    return components;
}
