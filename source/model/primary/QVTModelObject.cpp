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
    const mirvo::PropertyDescription *modificationDate = property(QStringLiteral("modificationDate"));
    if (!modificationDate)
        return;
    // A posting marks its transaction a dozen times within a millisecond:
    // the same date again changes nothing, and is not made to find that out.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (dateMilliseconds(modificationDate) != now)
        setDateValue(modificationDate, QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
}

QVTAccountsPackage *QVTModelObject::accountsPackage() const
{
    return QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
}
