#include "primary/QVTModelObject.h"

#include "primary/QVTAccountsPackage.h"

#include "base/StringUtils.h"

void QVTModelObject::markAsCreated()
{
    if (uniqueID().isEmpty())
        setUniqueID(qvtfGenerateUniqueId());
    if (!creationTime().isValid())
        setDateValue(QStringLiteral("creationTime"), QDateTime::currentDateTimeUtc());
}

void QVTModelObject::markAsModified()
{
    if (property(QStringLiteral("modificationDate")))
        setDateValue(QStringLiteral("modificationDate"), QDateTime::currentDateTimeUtc());
}

QVTAccountsPackage *QVTModelObject::accountsPackage() const
{
    return QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
}
