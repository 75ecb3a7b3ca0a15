#include "QVTReportLineItemQuery.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

namespace {

// The account's line items in the range, their rows and transactions read
// in a few queries rather than one per line item: a report reads them all.
QList<QVTLineItem *> lineItemsOfRegister(QVTAccount &account, const QDateTime &start, const QDateTime &end)
{
    const QList<QVTLineItem *> inRange = account.orderedLineItemsBetweenStartDate(start, end);
    if (inRange.isEmpty())
        return inRange;
    const QList<QVTLineItem *> ordered = account.orderedLineItems();
    account.loadOrderedLineItemsFrom(ordered, ordered.indexOf(inRange.first()));
    if (mirvo::ManagedObjectContext *context = account.managedObjectContext()) {
        const QList<mirvo::ManagedObject *> objects(inRange.begin(), inRange.end());
        context->prefetchRelationship(objects, QStringLiteral("transaction"), nullptr);
    }
    return inRange;
}

// The account's line items in the range in register order, read in one
// query along the store's index of line items by account and date, with
// their transactions: a report reads them all, and only those of its range.
QList<QVTLineItem *> lineItemsOfRange(QVTAccount &account, const QDateTime &start, const QDateTime &end)
{
    mirvo::ManagedObjectContext *context = account.managedObjectContext();
    if (!context)
        return lineItemsOfRegister(account, start, end);
    QString format = QStringLiteral("account == %@");
    QVariantList arguments{QVariant::fromValue(mirvo::ObjectReference(&account))};
    if (start.isValid()) {
        format += QStringLiteral(" AND transaction.date >= %@");
        arguments.append(start);
    }
    if (end.isValid()) {
        format += QStringLiteral(" AND transaction.date < %@");
        arguments.append(end);
    }
    mirvo::FetchRequest request(QStringLiteral("LineItem"), mirvo::Predicate::parse(format, arguments),
                                QVTAccount::orderedLineItemSortDescriptors());
    mirvo::Error error;
    const QList<mirvo::ManagedObject *> fetched = context->executeFetchRequest(request, &error);
    if (error)
        return lineItemsOfRegister(account, start, end);
    QList<QVTLineItem *> lineItems;
    lineItems.reserve(fetched.size());
    for (mirvo::ManagedObject *object : fetched) {
        if (auto *line = mirvo::objectCast<QVTLineItem>(object))
            lineItems.append(line);
    }
    if (!fetched.isEmpty())
        context->prefetchRelationship(fetched, QStringLiteral("transaction"), nullptr);
    return lineItems;
}

// A range of a few years reads only its own rows, by date; a longer one
// reads the whole registers along their index, which costs less a row.
QList<QVTLineItem *> loadedLineItems(QVTAccount &account, const QDateTime &start, const QDateTime &end)
{
    constexpr qint64 kShortRangeDays = 5 * 366;
    if (start.isValid() && end.isValid() && start.daysTo(end) <= kShortRangeDays)
        return lineItemsOfRange(account, start, end);
    return lineItemsOfRegister(account, start, end);
}

} // namespace

QVTReportLineItemQuery::QVTReportLineItemQuery(QVTAccountsPackage *package, QDateTime start, QDateTime end,
                                               QList<QVTPrimaryAccount *> sources)
    : m_package(package), m_start(std::move(start)), m_end(std::move(end)), m_sources(std::move(sources))
{
}

const QSet<const QVTTransaction *> &QVTReportLineItemQuery::sourceTransactions()
{
    if (!m_sourceTransactions) {
        m_sourceTransactions.emplace();
        for (QVTPrimaryAccount *source : m_sources) {
            if (!source)
                continue;
            for (const QVTLineItem *line : loadedLineItems(*source, m_start, m_end))
                m_sourceTransactions->insert(line->transaction());
        }
    }
    return *m_sourceTransactions;
}

const QList<QVTLineItem *> &QVTReportLineItemQuery::lineItems(QVTAccount *account)
{
    const auto kept = m_lineItems.constFind(account);
    if (kept != m_lineItems.constEnd())
        return *kept;
    QList<QVTLineItem *> found;
    if (m_package) {
        const QList<QVTLineItem *> inRange = account ? loadedLineItems(*account, m_start, m_end)
                                                     : m_package->lineItemsFromAccount(nullptr, m_start, m_end);
        const QSet<const QVTTransaction *> &transactions = sourceTransactions();
        found.reserve(inRange.size());
        for (QVTLineItem *line : inRange) {
            if (transactions.contains(line->transaction()))
                found.append(line);
        }
    }
    return *m_lineItems.insert(account, std::move(found));
}
