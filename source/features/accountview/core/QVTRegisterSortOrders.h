#pragma once

#include "store/FetchRequest.h"

#include <QList>
#include <QString>

// The register's sort orders 0 to 18. Order 0 is the register order (date,
// order within the day, creation time); each other order puts one key in
// front of it. Orders 2 and 3 share "accountAmount" and 15 and 16
// "securityShares": they differ only in the header field that shows the sort.
struct QVTRegisterSortOrder
{
    int number;
    // The key in front of the register order; null for order 0.
    const char *keyPath;
    // What the order's sort command and header click sort by: the same key,
    // except that the cleared command sorts by "cleared", so cleared and
    // reconciled line items sort together after a click.
    const char *commandKeyPath;
    // The header segment that carries the sort indicator (header numbering).
    int headerField;
    // Width of the scroll overlay: 400 for orders whose overlay shows text.
    int overlayWidth;
    // The sort command ("sortByPayee") and its toggle action ("toggleSortByPayee:").
    const char *command;
    const char *toggleAction;
};

namespace QVTRegisterSortOrders {

inline constexpr int kCount = 19;
inline constexpr int kOverlayHeight = 60;

// The order with that number; null outside 0 to 18.
const QVTRegisterSortOrder *order(int number);
// The order whose header segment is `field`; null for fields that do not sort.
const QVTRegisterSortOrder *orderForHeaderField(int field);
// The order whose toggle action (with or without its colon) or sort command is `name`.
const QVTRegisterSortOrder *orderForAction(const QString &name);

// "transaction.date", "intraDaySortIndex", "creationTime", all in one direction.
QList<mirvo::SortDescriptor> requiredSortDescriptorsAscending(bool ascending);
// What the general sort entry sorts by: the order's key, then the required
// keys; an order outside 0 to 18 sorts by the required keys alone.
QList<mirvo::SortDescriptor> sortDescriptors(int order, bool ascending);
// What the order's sort command sorts by (its command key, then the required keys).
QList<mirvo::SortDescriptor> commandSortDescriptors(int order, bool ascending);
// The header field of the order; 0, no field, outside 0 to 18.
int headerField(int order);

} // namespace QVTRegisterSortOrders
