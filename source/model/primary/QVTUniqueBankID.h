#pragma once

#include <QString>

namespace mirvo {
class ManagedObject;
class ManagedObjectContext;
}

// The stored or registered object of the entity (and its subentities)
// whose uniqueID is the text, or null. A failed fetch is logged.
mirvo::ManagedObject *qvtManagedObjectWithID(mirvo::ManagedObjectContext *context, const QString &uniqueID,
                                             const QString &entityName);
