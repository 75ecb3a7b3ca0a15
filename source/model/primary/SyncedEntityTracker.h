#pragma once

#include "primary/QVTModelObject.h"

namespace mirvo {
class ManagedObjectContext;
}

// A change that the next device sync must carry: the kind of object, what
// happened to it and its unique id; no device means every paired device.
class SyncedEntityTracker : public mirvo::ManagedObject
{
public:
    enum Type : qint32 { Transaction = 0, PrimaryAccount = 2, Category = 3, Currency = 4, Security = 5 };
    enum Action : qint32 { Deleted = 0 };

    static SyncedEntityTracker *makeSyncedEntityTrackerForType(qint32 type, qint32 action,
                                                               const QVTModelObject *object,
                                                               mirvo::ManagedObjectContext *context);

    qint32 type() const { return qint32(integerValue(QStringLiteral("type")).value_or(0)); }
    qint32 action() const { return qint32(integerValue(QStringLiteral("action")).value_or(0)); }
    QString uniqueID() const { return stringValue(QStringLiteral("uniqueID")); }
    QString deviceID() const { return stringValue(QStringLiteral("deviceID")); }
};
