/*
 * Gathers the line items to reconcile against a statement, puts them in order and words their
 * counts. offeredLineItems joins the account's line items without a statement to the statement's
 * own, then sorts them together. Properties are read through small readers that remember the last
 * look-up; each call makes its own, so nothing is remembered between calls.
 */
#include "QVTReconcileLineItems.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTStatement.h"

#include <algorithm>
#include <utility>
#include <limits>
#include <vector>

namespace {

// Dates as milliseconds, a missing one before every other.
qint64 sortKey(const QDateTime &date)
{
    // Dates before 1970 are negative in milliseconds, so 0 would not sort a missing date first;
    // the smallest value does.
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// One key of objects read through its description, looked up once per
// entity: over a register of 60,000 line items the look-up by name would
// cost more than the reads.
class KeyReader
{
public:
    explicit KeyReader(QString key) : m_key(std::move(key)) { }

    // Only the last entity is remembered. Objects of mixed entities still get the right property,
    // at the cost of a look-up at each change.
    const mirvo::PropertyDescription *property(const mirvo::ManagedObject &object)
    {
        if (object.entity() != m_entity) {
            m_entity = object.entity();
            m_property = object.property(m_key);
        }
        return m_property;
    }

private:
    QString m_key;
    const mirvo::EntityDescription *m_entity = nullptr;
    const mirvo::PropertyDescription *m_property = nullptr;
};

class StatementReader
{
public:
    bool hasStatement(const QVTLineItem &lineItem) { return lineItem.toOne(m_statement.property(lineItem)) != nullptr; }

private:
    KeyReader m_statement{QStringLiteral("statement")};
};

} // namespace

QList<QVTLineItem *> QVTReconcileLineItems::unreconciledLineItems(QVTPrimaryAccount &account)
{
    StatementReader reader;
    QList<QVTLineItem *> result;
    for (QVTLineItem *lineItem : account.orderedLineItems()) {
        if (!reader.hasStatement(*lineItem))
            result.append(lineItem);
    }
    return result;
}

// Uses the same test as unreconciledLineItems, so the count equals that list's size without
// building it.
qsizetype QVTReconcileLineItems::unreconciledLineItemCount(QVTPrimaryAccount &account)
{
    StatementReader reader;
    const QList<QVTLineItem *> lineItems = account.orderedLineItems();
    // The reader is captured by reference because hasStatement updates what it remembers, and the
    // algorithm may copy the lambda.
    return std::count_if(lineItems.cbegin(), lineItems.cend(),
                         [&reader](const QVTLineItem *lineItem) { return !reader.hasStatement(*lineItem); });
}

QVTReconcileLineItems::Offer QVTReconcileLineItems::offeredLineItems(QVTPrimaryAccount *account,
                                                                     const QVTStatement *statement, bool locked)
{
    Offer offer;
    if (!locked && account) {
        offer.lineItems = unreconciledLineItems(*account);
        // Counted before the statement's own are appended: 5 without a statement and 3 on it give
        // 8 line items and a count of 5. Locked, the same data gives 3 and 0.
        offer.unreconciledCount = offer.lineItems.size();
    }
    if (statement)
        offer.lineItems.append(statement->orderedReconciledLineItems());
    sortByDateAndCreationTime(offer.lineItems);
    return offer;
}

void QVTReconcileLineItems::sortByDateAndCreationTime(QList<QVTLineItem *> &lineItems)
{
    struct Keyed
    {
        qint64 date;
        qint64 creationTime;
        QVTLineItem *lineItem;
    };
    // The keys are read once: each read goes through the transaction.
    KeyReader transactionKey(QStringLiteral("transaction"));
    // These two readers are used on transactions, the one above on line items, so each keeps to
    // its own kind of object.
    KeyReader dateKey(QStringLiteral("date"));
    KeyReader creationTimeKey(QStringLiteral("creationTime"));
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(lineItems.size()));
    for (QVTLineItem *lineItem : std::as_const(lineItems)) {
        const mirvo::ManagedObject *transaction = lineItem->toOne(transactionKey.property(*lineItem));
        // A line item without a transaction gets the lowest value for both keys and sorts with the
        // undated ones.
        keyed.push_back({transaction ? sortKey(transaction->dateValue(dateKey.property(*transaction))) : sortKey({}),
                         transaction ? sortKey(transaction->dateValue(creationTimeKey.property(*transaction)))
                                     : sortKey({}),
                         lineItem});
    }
    // Dates compare to the millisecond, so creation time decides only between exactly equal ones.
    // When both keys match, the incoming order stays, which in an offer puts line items without a
    // statement before the statement's own.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return a.date != b.date ? a.date < b.date : a.creationTime < b.creationTime;
    });
    // There is one entry per line item, so writing back by index changes the order and nothing
    // else.
    for (size_t i = 0; i < keyed.size(); ++i)
        lineItems[qsizetype(i)] = keyed[i].lineItem;
}

QString QVTReconcileLineItems::totalReconciledDescription(const QVTStatement *statement)
{
    const qsizetype count = statement ? statement->lineItems().size() : 0;
    // The placeholder is replaced after translation, so a translated text must keep "%d" for the
    // number to appear.
    return qvtLocalizedString(QStringLiteral("%d reconciled")).replace(QStringLiteral("%d"), QString::number(count));
}

QString QVTReconcileLineItems::unreconciledDescription(qsizetype count)
{
    return qvtLocalizedString(QStringLiteral("%d unreconciled")).replace(QStringLiteral("%d"), QString::number(count));
}
