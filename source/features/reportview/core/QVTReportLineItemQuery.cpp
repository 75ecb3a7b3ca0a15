#include "QVTReportLineItemQuery.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <algorithm>
#include <tuple>
#include <vector>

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

constexpr qint64 kShortRangeDays = 5 * 366;

bool isShortRange(const QDateTime &start, const QDateTime &end)
{
    return start.isValid() && end.isValid() && start.daysTo(end) <= kShortRangeDays;
}

// Line items with their transactions in one fetch and one pass over the
// transactions' rows, instead of a few queries per account: those of a
// short range, which SQL finds by the index of line items by account and
// date, else every one (a longer range takes most of the table, and an
// index search per account over nearly every row costs more than reading
// the table). No order is asked of SQL: it would sort every row with all
// its columns, which costs more than reading them.
QList<QVTLineItem *> fetchLineItems(mirvo::ManagedObjectContext &context, const QDateTime &start,
                                    const QDateTime &end, mirvo::Error *error)
{
    mirvo::Predicate predicate;
    if (isShortRange(start, end)) {
        predicate = mirvo::Predicate::parse(QStringLiteral("transaction.date >= %@ AND transaction.date < %@"),
                                            {start, end});
    }
    mirvo::FetchRequest request(QStringLiteral("LineItem"), predicate);
    request.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
    const QList<mirvo::ManagedObject *> fetched = context.executeFetchRequest(request, error);
    QList<QVTLineItem *> lines;
    lines.reserve(fetched.size());
    for (mirvo::ManagedObject *object : fetched) {
        if (auto *line = mirvo::objectCast<QVTLineItem>(object))
            lines.append(line);
    }
    return lines;
}

// The line items (in register order) of the transactions dated in the
// range; without a start, as in a register, those without a date count too.
QList<QVTLineItem *> datedWithin(const QList<QVTLineItem *> &lines, const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() && !end.isValid())
        return lines;
    const std::optional<qint64> from = start.isValid() ? std::optional(start.toMSecsSinceEpoch()) : std::nullopt;
    const std::optional<qint64> until = end.isValid() ? std::optional(end.toMSecsSinceEpoch()) : std::nullopt;
    const mirvo::PropertyDescription *date = nullptr;
    QList<QVTLineItem *> within;
    for (QVTLineItem *line : lines) {
        const QVTTransaction *transaction = line->transaction();
        if (transaction && !date)
            date = transaction->property(QStringLiteral("date"));
        const std::optional<qint64> when = transaction ? transaction->dateMilliseconds(date) : std::nullopt;
        if (!when ? !from : (!from || *when >= *from) && (!until || *when < *until))
            within.append(line);
    }
    return within;
}

// Puts line items of one account in register order (the order of
// QVTAccount::orderedLineItemSortDescriptors, nil first, then by row), each
// key read once.
void sortInRegisterOrder(QList<QVTLineItem *> &lines)
{
    if (lines.size() < 2)
        return;
    struct Keyed
    {
        std::optional<qint64> date;
        std::optional<qint64> intraDay;
        std::optional<qint64> created;
        qint64 row;
        QVTLineItem *line;
    };
    const mirvo::PropertyDescription *intraDay = lines.first()->property(QStringLiteral("intraDaySortIndex"));
    const mirvo::PropertyDescription *created = lines.first()->property(QStringLiteral("creationTime"));
    const mirvo::PropertyDescription *date = nullptr;
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(lines.size()));
    for (QVTLineItem *line : std::as_const(lines)) {
        const QVTTransaction *transaction = line->transaction();
        if (transaction && !date)
            date = transaction->property(QStringLiteral("date"));
        keyed.push_back({transaction ? transaction->dateMilliseconds(date) : std::nullopt, line->integerValue(intraDay),
                         line->dateMilliseconds(created), line->objectID().primaryKey(), line});
    }
    // std::optional orders nil before every value, as the store does.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::tie(a.date, a.intraDay, a.created, a.row) < std::tie(b.date, b.intraDay, b.created, b.row);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        lines[qsizetype(i)] = keyed[i].line;
}

// A range of a few years reads only its own rows, by date; a longer one
// reads the whole registers along their index, which costs less a row.
QList<QVTLineItem *> loadedLineItems(QVTAccount &account, const QDateTime &start, const QDateTime &end)
{
    if (isShortRange(start, end))
        return lineItemsOfRange(account, start, end);
    return lineItemsOfRegister(account, start, end);
}

} // namespace

QVTReportLineItemQuery::QVTReportLineItemQuery(QVTAccountsPackage *package, QDateTime start, QDateTime end,
                                               QList<QVTPrimaryAccount *> sources)
    : m_package(package), m_start(std::move(start)), m_end(std::move(end)), m_sources(std::move(sources))
{
}

void QVTReportLineItemQuery::loadEveryAccount()
{
    mirvo::ManagedObjectContext *context = m_package ? m_package->managedObjectContext() : nullptr;
    if (!context)
        return;
    // Registers kept in memory already (a report loaded again, a register
    // window open) are cheaper read from there.
    for (const QVTPrimaryAccount *source : std::as_const(m_sources)) {
        if (source && source->keepsLineItemOrder())
            return;
    }
    // The source accounts alone hold a side of every transaction the report
    // counts, so reading every account at once costs at most about twice
    // what the sources cost, and saves a few queries per category.
    mirvo::Error error;
    const QList<QVTLineItem *> fetched = fetchLineItems(*context, m_start, m_end, &error);
    if (error)
        return;
    QHash<QVTAccount *, QList<QVTLineItem *>> byAccount;
    for (QVTLineItem *line : fetched)
        byAccount[line->account()].append(line);
    const bool wholeRegisters = !isShortRange(m_start, m_end);
    m_everyAccount.emplace();
    for (auto it = byAccount.begin(); it != byAccount.end(); ++it) {
        sortInRegisterOrder(it.value());
        if (!wholeRegisters) {
            m_everyAccount->insert(it.key(), std::move(it.value()));
            continue;
        }
        // Every line item of the account: its register, which a later run
        // in the same scratch pad reads from memory.
        if (it.key())
            it.key()->adoptOrderedLineItems(it.value());
        m_everyAccount->insert(it.key(), datedWithin(it.value(), m_start, m_end));
    }
}

const QList<QVTLineItem *> &QVTReportLineItemQuery::lineItemsInRange(QVTAccount &account)
{
    if (!m_everyAccountLoaded) {
        m_everyAccountLoaded = true;
        loadEveryAccount();
    }
    if (m_everyAccount) {
        static const QList<QVTLineItem *> none;
        const auto found = m_everyAccount->constFind(&account);
        return found == m_everyAccount->constEnd() ? none : *found;
    }
    return *m_registerLineItems.insert(&account, loadedLineItems(account, m_start, m_end));
}

const QSet<const QVTTransaction *> &QVTReportLineItemQuery::sourceTransactions()
{
    if (!m_sourceTransactions) {
        m_sourceTransactions.emplace();
        for (QVTPrimaryAccount *source : m_sources) {
            if (!source)
                continue;
            for (const QVTLineItem *line : lineItemsInRange(*source))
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
        const QList<QVTLineItem *> inRange = account ? lineItemsInRange(*account)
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
