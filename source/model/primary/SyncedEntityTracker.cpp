/*
 * Inserts a record of one change into the context, stamped with the current UTC time; it does not
 * save, and it leaves deviceID unset.
 */
#include "primary/SyncedEntityTracker.h"

#include "store/ManagedObjectContext.h"

SyncedEntityTracker *SyncedEntityTracker::makeSyncedEntityTrackerForType(qint32 type, qint32 action,
                                                                         const QVTModelObject *object,
                                                                         mirvo::ManagedObjectContext *context)
{
    if (!context)
        return nullptr;
    auto *tracker = dynamic_cast<SyncedEntityTracker *>(context->insertNewObject(QStringLiteral("SyncedEntityTracker")));
    if (!tracker)
        return nullptr;
    tracker->setIntegerValue(QStringLiteral("type"), type);
    tracker->setIntegerValue(QStringLiteral("action"), action);
    // Only the ID text is kept, so the record does not depend on the object afterwards; a null
    // object gives an empty ID.
    tracker->setStringValue(QStringLiteral("uniqueID"), object ? object->uniqueID() : QString());
    tracker->setDateValue(QStringLiteral("creationTime"), QDateTime::currentDateTimeUtc());
    return tracker;
}
