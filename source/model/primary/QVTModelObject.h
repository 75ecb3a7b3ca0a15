#pragma once

#include "store/ManagedObject.h"

#include <QDateTime>
#include <QString>

class QVTAccountsPackage;

// What every stored object of the accounts model shares: the unique id and
// the time stamps that copies between packages and device sync rely on.
class QVTModelObject : public mirvo::ManagedObject
{
public:
    QString uniqueID() const { return stringValue(QStringLiteral("uniqueID")); }
    void setUniqueID(const QString &uniqueID) { setStringValue(QStringLiteral("uniqueID"), uniqueID); }
    QDateTime creationTime() const { return dateValue(QStringLiteral("creationTime")); }

    // Gives the object a unique id and a creation time, each only when empty.
    void markAsCreated();
    // Stamps the modification date with now (for entities that keep one).
    void markAsModified();

    // The package of the object's context, or null.
    QVTAccountsPackage *accountsPackage() const;
};
