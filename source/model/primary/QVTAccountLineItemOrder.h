#pragma once

#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QVTLineItem;

// The sort keys of a line item in register order. A missing value sorts
// before every value, as the store's own sort does.
struct QVTRegisterKey
{
    std::optional<qint64> date;
    std::optional<qint64> intraDaySortIndex;
    std::optional<qint64> creationTime;

    static QVTRegisterKey of(const QVTLineItem *lineItem);
    friend bool operator<(const QVTRegisterKey &a, const QVTRegisterKey &b);
};

// The position of the first line item of a register-ordered list whose
// transaction date is on or after the date (a missing date is before every
// date). Binary search: only the transactions it looks at are loaded.
qsizetype qvtFirstLineItemOnOrAfter(const QList<QVTLineItem *> &lineItems, const QDateTime &date);

// An account's line items kept in register order. Built from one ordered
// fetch; afterwards the line items' setters move single entries, and
// anything the setters do not see (undo, merges of other contexts' saves,
// rollback) drops it, so the next read fetches again.
class QVTAccountLineItemOrder
{
public:
    bool built = false;
    QList<QVTLineItem *> items;
    mirvo::ObserverToken contextChanges;

    void insert(QVTLineItem *lineItem);
    bool remove(QVTLineItem *lineItem);
    void reset();
};
