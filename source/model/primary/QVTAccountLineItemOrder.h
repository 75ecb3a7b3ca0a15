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
//
// A line item is found by its sort key: a binary search to the run of equal
// keys, then a look along that run; only when that misses (a key changed
// unseen) by a scan. A key change is announced before and after, so the
// entry is found by its old key and put back by its new one.
class QVTAccountLineItemOrder
{
public:
    bool built = false;
    QList<QVTLineItem *> items;
    mirvo::ObserverToken contextChanges;

    // Where the line item stands by its present key; -1 when not there.
    qsizetype positionByKey(const QVTLineItem *lineItem) const;
    // After the line items with equal keys; false when it is there already.
    bool insert(QVTLineItem *lineItem);
    bool remove(QVTLineItem *lineItem);
    void keyWillChange(QVTLineItem *lineItem);
    // Takes it from where its old key placed it (or wherever it is) and
    // inserts it by the new key.
    void keyDidChange(QVTLineItem *lineItem);
    void reset();

private:
    struct Moving
    {
        const QVTLineItem *lineItem = nullptr;
        qsizetype position = -1;
    };
    void removeAt(qsizetype position);

    // The line items between keyWillChange and keyDidChange; a handful.
    QList<Moving> m_moving;
};
