#pragma once

#include <QList>
#include <QString>

class QVTLineItem;

// Loading what a pass over a whole register reads, in a few queries instead
// of one or more per line item. What is loaded already costs next to nothing.
namespace QVTLineItemPrefetch {

// One relationship of the line items ("transaction", "account", "security").
void prefetchRelationship(const QList<QVTLineItem *> &lineItems, const QString &key);
// The line items' transactions with all their line items (the other sides)
// and the line items' securities. A register whose first, middle and last
// transactions are loaded counts as loaded.
void prefetchTransactionsWithLineItems(const QList<QVTLineItem *> &lineItems);
// The same without the three-line-item test: what is loaded already costs
// a look, what is not is read, also the other sides of transactions that
// were read without them (by a sort, say).
void readTransactionsWithLineItems(const QList<QVTLineItem *> &lineItems);

} // namespace QVTLineItemPrefetch
