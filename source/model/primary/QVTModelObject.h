#pragma once

#include "store/ManagedObject.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QVTAccountsPackage;

// What every stored object of the accounts model shares: the unique id and
// the time stamps that copies between packages and device sync rely on.
class QVTModelObject : public mirvo::ManagedObject
{
public:
    QString uniqueID() const;
    void setUniqueID(const QString &uniqueID);
    QDateTime creationTime() const;
    // The creation time as kept, without making a date: for sorting.
    std::optional<qint64> creationMilliseconds() const;
    void setCreationMilliseconds(std::optional<qint64> milliseconds);

    // Gives the object a unique id and a creation time, each only when empty.
    void markAsCreated();
    // The same at a time read already (UTC milliseconds), for objects made
    // together.
    void markAsCreatedAt(qint64 now);
    // Stamps the modification date with now (for entities that keep one).
    void markAsModified();
    void markAsModifiedAt(qint64 now);

    // The package of the object's context, or null.
    QVTAccountsPackage *accountsPackage() const;
};
