/*
 * Reads and writes an object's id and time stamps through property descriptions found by its
 * entity, not by name at each access. The marking methods without an argument read the clock and
 * pass it to their counterparts that take a time. Those write a stamp only where it is missing or
 * differs, so marking again at the same time leaves the object as it was.
 */
#include "primary/QVTModelObject.h"

#include "primary/QVTAccountsPackage.h"

#include "base/StringUtils.h"
#include "store/EntityKeys.h"

namespace {

// Every object is stamped and most are read by these keys.
struct ModelObjectKeys
{
    explicit ModelObjectKeys(const mirvo::EntityDescription *e = nullptr)
        : uniqueID(mirvo::keyNamed(e, QStringLiteral("uniqueID")))
        , creationTime(mirvo::keyNamed(e, QStringLiteral("creationTime")))
        , modificationDate(mirvo::keyNamed(e, QStringLiteral("modificationDate")))
    {
    }

    // modificationDate is null for an entity that keeps none, and both markAsModified methods test
    // for that.
    const mirvo::PropertyDescription *uniqueID, *creationTime, *modificationDate;
};

const ModelObjectKeys &keysOf(const QVTModelObject *object)
{
    return mirvo::entityKeys<ModelObjectKeys>(object->entity());
}

} // namespace

QString QVTModelObject::uniqueID() const
{
    return stringValue(keysOf(this).uniqueID);
}

void QVTModelObject::setUniqueID(const QString &uniqueID)
{
    setStringValue(keysOf(this).uniqueID, uniqueID);
}

QDateTime QVTModelObject::creationTime() const
{
    return dateValue(keysOf(this).creationTime);
}

std::optional<qint64> QVTModelObject::creationMilliseconds() const
{
    return dateMilliseconds(keysOf(this).creationTime);
}

void QVTModelObject::setCreationMilliseconds(std::optional<qint64> milliseconds)
{
    setDateMilliseconds(keysOf(this).creationTime, milliseconds);
}

void QVTModelObject::markAsCreated()
{
    markAsCreatedAt(QDateTime::currentMSecsSinceEpoch());
}

void QVTModelObject::markAsCreatedAt(qint64 now)
{
    const ModelObjectKeys &k = keysOf(this);
    // An id set beforehand stays, so an object that already has its identity can be marked without
    // losing it.
    if (stringValue(k.uniqueID).isEmpty())
        setStringValue(k.uniqueID, qvtfGenerateUniqueIdAt(now));
    // The test is for a missing value, not for zero: a creation time of 0 milliseconds counts as
    // set.
    if (!dateMilliseconds(k.creationTime))
        setDateMilliseconds(k.creationTime, now);
}

void QVTModelObject::markAsModified()
{
    // Tested here as well so that the clock is not read for an entity without the property.
    if (keysOf(this).modificationDate)
        markAsModifiedAt(QDateTime::currentMSecsSinceEpoch());
}

void QVTModelObject::markAsModifiedAt(qint64 now)
{
    const mirvo::PropertyDescription *modificationDate = keysOf(this).modificationDate;
    if (!modificationDate)
        return;
    // A posting marks its transaction a dozen times within a millisecond:
    // the same date again changes nothing, and is not made to find that out.
    if (dateMilliseconds(modificationDate) != now)
        setDateMilliseconds(modificationDate, now);
}

QVTAccountsPackage *QVTModelObject::accountsPackage() const
{
    return QVTAccountsPackage::accountPackageForManagedObjectContext(managedObjectContext());
}
