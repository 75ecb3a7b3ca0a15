/*
 * Loads the objects a register pass will read in batches, through the managed object context of
 * the first line item. The sampling entry point looks at three rows and hands over to the full
 * read only when one of their transactions is still a fault.
 */
#include "QVTLineItemPrefetch.h"

#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "store/ManagedObjectContext.h"

namespace QVTLineItemPrefetch {

namespace {

// An empty list or a null first entry gives no context, and the callers then load nothing, even if
// later entries are valid.
mirvo::ManagedObjectContext *contextOf(const QList<QVTLineItem *> &lineItems)
{
    return lineItems.isEmpty() || !lineItems.first() ? nullptr : lineItems.first()->managedObjectContext();
}

// A null line item or one without a transaction counts as loaded, since there is nothing to fetch
// for it.
bool transactionLoaded(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    return !transaction || !transaction->isFault();
}

} // namespace

void prefetchRelationship(const QList<QVTLineItem *> &lineItems, const QString &key)
{
    if (mirvo::ManagedObjectContext *context = contextOf(lineItems))
        context->prefetchRelationship(QList<mirvo::ManagedObject *>(lineItems.cbegin(), lineItems.cend()), key, nullptr);
}

void prefetchTransactionsWithLineItems(const QList<QVTLineItem *> &lineItems)
{
    // The null context also covers the empty list, so the first, middle and last reads below have
    // a row.
    mirvo::ManagedObjectContext *context = contextOf(lineItems);
    if (!context)
        return;
    // A register that was searched, sorted or drawn in full has them all
    // already; three of its transactions say so without a look at each.
    if (transactionLoaded(lineItems.first()) && transactionLoaded(lineItems.at(lineItems.size() / 2))
        && transactionLoaded(lineItems.last()))
        return;
    readTransactionsWithLineItems(lineItems);
}

void readTransactionsWithLineItems(const QList<QVTLineItem *> &lineItems)
{
    mirvo::ManagedObjectContext *context = contextOf(lineItems);
    if (!context)
        return;
    const QList<mirvo::ManagedObject *> objects(lineItems.cbegin(), lineItems.cend());
    context->prefetchRelationship(objects, QStringLiteral("transaction"), nullptr);
    context->prefetchRelationship(objects, QStringLiteral("security"), nullptr);
    // Gathered only after the transactions are fetched; a transaction with several line items in
    // the list is appended once for each.
    QList<mirvo::ManagedObject *> transactions;
    transactions.reserve(objects.size());
    for (const QVTLineItem *lineItem : lineItems)
        if (QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr)
            transactions.append(transaction);
    context->prefetchRelationship(transactions, QStringLiteral("lineItems"), nullptr);
}

} // namespace QVTLineItemPrefetch
