#include "QVTReportLineItemQuery.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/RowFetch.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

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

namespace {

// Moves whenever an object a query reads may have changed in the context.
quint64 changeStampOf(QVTAccountsPackage *package)
{
    const mirvo::ManagedObjectContext *context = package ? package->managedObjectContext() : nullptr;
    if (!context)
        return 0;
    quint64 stamp = 0;
    for (const char *entity : {"LineItem", "Transaction", "Account", "Currency", "TransactionType", "Security"})
        stamp += context->changeCountOfEntity(QString::fromLatin1(entity));
    return stamp;
}

} // namespace

QVTReportLineItemQuery::QVTReportLineItemQuery(QVTAccountsPackage *package, QDateTime start, QDateTime end,
                                               QList<QVTPrimaryAccount *> sources, Reads reads, bool onlySources)
    : m_package(package), m_start(std::move(start)), m_end(std::move(end)), m_sources(std::move(sources)),
      m_reads(reads), m_onlySources(onlySources), m_changeStamp(changeStampOf(m_package))
{
}

bool QVTReportLineItemQuery::answersFor(QVTAccountsPackage *package, const QDateTime &start, const QDateTime &end,
                                        const QList<QVTPrimaryAccount *> &sources) const
{
    return package && package == m_package && start == m_start && end == m_end && sources == m_sources
           && changeStampOf(package) == m_changeStamp;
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

// ---- amounts -------------------------------------------------------------------

// Shared by the rows' state below, so not of this file alone.
namespace qvtreportrows {

// The columns of a row read for a report, in the request's order.
enum LineItemRowColumn : int {
    kRowLine,
    kRowAccount,
    kRowTransaction,
    kRowDate,
    kRowAmount,
    kRowRate,
    // Only with payees: the title and the register's order.
    kRowTitle,
    kRowIntraDay,
    kRowCreation,
};

mirvo::RowFetchRequest lineItemRowsRequest(const mirvo::Predicate &predicate, bool payees)
{
    mirvo::RowFetchRequest request{QStringLiteral("LineItem"), predicate,
                                   {QString(), QStringLiteral("account"), QStringLiteral("transaction"),
                                    QStringLiteral("transaction.date"), QStringLiteral("amount"),
                                    QStringLiteral("exchangeRate")}};
    if (payees)
        request.keyPaths << QStringLiteral("transaction.title") << QStringLiteral("intraDaySortIndex")
                         << QStringLiteral("creationTime");
    // Whether the line item holds a security: then its object adds it up.
    request.anyValueKeyPaths = {{QStringLiteral("security"), QStringLiteral("shares"), QStringLiteral("price"),
                                 QStringLiteral("commission"), QStringLiteral("securityIncome")}};
    return request;
}

// The register's order of one account: date, intra-day index, creation
// time, nil before any value, then the row's key.
struct RegisterKey
{
    qint64 date, intraDay, creation, key;
    auto operator<=>(const RegisterKey &) const = default;
};

constexpr qint64 kNilFirst = std::numeric_limits<qint64>::min();

// Values by row key: in an array when the keys are dense enough (row keys
// of a table mostly are), else hashed.
template <typename T>
class ValuesByKey
{
public:
    ValuesByKey(qint64 largestKey, qsizetype count)
        : m_dense(largestKey >= 0 && largestKey <= 4 * qint64(count) + 4096) // negative: unknown, hashed
    {
        if (m_dense)
            m_values.resize(size_t(largestKey) + 1);
    }
    // A dense map keeps only keys up to the largest it was made for.
    void insert(qint64 key, T value)
    {
        if (!m_dense)
            m_sparse.insert(key, value);
        else if (key >= 0 && size_t(key) < m_values.size())
            m_values[size_t(key)] = value;
    }
    T value(qint64 key) const
    {
        if (m_dense)
            return key >= 0 && size_t(key) < m_values.size() ? m_values[size_t(key)] : T();
        return m_sparse.value(key);
    }

private:
    bool m_dense;
    std::vector<T> m_values;
    QHash<qint64, T> m_sparse;
};

// The one currency of a store that holds exactly one; null otherwise.
QVTCurrency *soleStoredCurrency(mirvo::ManagedObjectContext &context)
{
    mirvo::RowFetchRequest request{QStringLiteral("Currency"), mirvo::Predicate(), {QString()}};
    mirvo::ObjectID sole;
    qsizetype count = 0;
    const bool answered = mirvo::RowFetch::forEach(
        context, request,
        [&](const mirvo::RowCursor &row) {
            if (++count == 1)
                sole = row.objectID(0);
        },
        nullptr);
    if (!answered || count != 1)
        return nullptr;
    return mirvo::objectCast<QVTCurrency>(context.objectWithID(sole));
}

// The values of a map whose values stay where they are, found through an
// array by key for the small keys accounts have: the rows of a table
// alternate between accounts, and hashing the key for each cost more than
// reading its row. Valid while nothing is removed from the map.
template <typename Map>
class DenseIndex
{
public:
    explicit DenseIndex(Map &map) : m_map(map) {}

    typename Map::mapped_type &operator[](qint64 key)
    {
        constexpr qint64 kLargestDenseKey = 1 << 16;
        if (key < 0 || key > kLargestDenseKey)
            return m_map[key];
        if (size_t(key) >= m_values.size())
            m_values.resize(size_t(key) + 1, nullptr);
        typename Map::mapped_type *&value = m_values[size_t(key)];
        if (!value)
            value = &m_map[key];
        return *value;
    }

private:
    Map &m_map;
    std::vector<typename Map::mapped_type *> m_values;
};

// The value of `key`, moved out of the map; empty when it holds none.
template <typename Map>
typename Map::mapped_type takeValue(Map &map, qint64 key)
{
    auto node = map.extract(key);
    return node ? std::move(node.mapped()) : typename Map::mapped_type();
}

} // namespace qvtreportrows

using namespace qvtreportrows;

// What the rows read so far hold, by account key (0: uncategorized), not
// yet limited to the source accounts' transactions.
struct QVTReportLineItemQuery::Rows
{
    // An amount without its payee: a report of payees keeps those beside
    // (payeesByAccount), so a report of sums holds less for every row.
    struct Line
    {
        mirvo::Decimal amount;
        QVTCurrency *currency = nullptr;
        qint64 date = 0;
        qint64 transaction = 0;
    };
    bool usable = true;
    bool wholeRange = false;
    // The store's save generation before anything was read.
    quint64 savedGeneration = 0;
    QSet<qint64> read;
    // Node-based, so that a visit of the rows can keep where each
    // account's lines are (DenseIndex).
    std::unordered_map<qint64, std::vector<Line>> byAccount;
    // With payees: each line's place in its register, beside byAccount.
    std::unordered_map<qint64, std::vector<RegisterKey>> orderByAccount;
    std::unordered_map<qint64, std::vector<std::optional<QString>>> payeesByAccount;
    std::optional<ValuesByKey<bool>> sourceTransactions;
    QHash<qint64, QVTCurrency *> accountCurrencies;
    std::optional<ValuesByKey<QVTCurrency *>> transactionCurrencies;
    // In a store of one currency, the transactions of the range that name
    // none; every other names that one.
    QVTCurrency *soleCurrency = nullptr;
    QSet<qint64> transactionsWithoutCurrency;
};

QVTReportLineItemQuery::Amounts QVTReportLineItemQuery::amountsOfLineItems(const QList<QVTLineItem *> &lineItems) const
{
    Amounts amounts;
    amounts.reserve(size_t(lineItems.size()));
    const bool payees = m_reads == Reads::AmountsAndPayees;
    for (const QVTLineItem *line : lineItems) {
        const QVTTransaction *transaction = line->transaction();
        Amount amount;
        amount.amount = line->accountAmount();
        amount.currency = line->accountCurrency();
        amount.date = qvtReportInstant(transaction ? transaction->date() : QDateTime());
        if (payees && transaction && !transaction->title().isNull())
            amount.payee = transaction->title();
        amounts.push_back(std::move(amount));
    }
    return amounts;
}

bool QVTReportLineItemQuery::isLongRange() const
{
    constexpr qint64 kShortRangeDays = 5 * 366;
    return m_start.daysTo(m_end) > kShortRangeDays;
}

bool QVTReportLineItemQuery::rowsStandFor(const QVTAccount *account) const
{
    // A group's or a smart account's line items are other accounts' own.
    return !dynamic_cast<const QVTGroupAccount *>(account) && !dynamic_cast<const QVTSmartAccount *>(account);
}

bool QVTReportLineItemQuery::readRows(const QList<QVTAccount *> &accounts, bool wholeRange)
{
    mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
    QString format = QStringLiteral("transaction.date >= %@ AND transaction.date < %@");
    QVariantList arguments{m_start, m_end};
    if (!wholeRange) {
        QVariantList keys;
        bool uncategorized = false;
        for (const QVTAccount *account : accounts) {
            if (account)
                keys.append(mirvo::ObjectReference::toVariant(account));
            else
                uncategorized = true;
        }
        format += uncategorized ? QStringLiteral(" AND (account IN %@ OR account == nil)") : QStringLiteral(" AND account IN %@");
        arguments.append(QVariant(keys));
    }
    const bool payees = m_reads == Reads::AmountsAndPayees;
    mirvo::RowFetchRequest request = lineItemRowsRequest(mirvo::Predicate::parse(format, arguments), payees);
    // A long range reads most of the table: in one pass along it.
    request.scansTable = wholeRange || isLongRange();
    const int holdsSecurityColumn = int(request.keyPaths.size());

    const auto accountCurrency = [&](const mirvo::ObjectID &id) -> QVTCurrency * {
        if (id.isNull())
            return nullptr;
        auto known = m_rows->accountCurrencies.constFind(id.primaryKey());
        if (known == m_rows->accountCurrencies.constEnd())
            known = m_rows->accountCurrencies.insert(
                id.primaryKey(), qvtAccountCurrencyOf(mirvo::objectCast<QVTAccount>(context->objectWithID(id))));
        return *known;
    };
    // Line items of accounts without a currency (categories, none) are in
    // their transaction's: looked up once all rows are read.
    std::vector<std::pair<qint64, size_t>> inTransactionCurrency; // account key, index in its lines
    std::vector<Rows::Line> *lines = nullptr;
    std::vector<RegisterKey> *order = nullptr;
    DenseIndex linesByAccount(m_rows->byAccount);
    DenseIndex orderByAccount(m_rows->orderByAccount);
    DenseIndex payeesByAccount(m_rows->payeesByAccount);
    std::vector<std::optional<QString>> *payeesOfLines = nullptr;
    qint64 linesOfAccount = -1;
    bool securityUnread = false;
    mirvo::Error error;
    const bool answered = mirvo::RowFetch::forEach(
        *context, request,
        [&](const mirvo::RowCursor &row) {
            const mirvo::ObjectID account = row.objectID(kRowAccount);
            if (account.primaryKey() != linesOfAccount || !lines) {
                linesOfAccount = account.primaryKey();
                lines = &linesByAccount[linesOfAccount];
                if (payees) {
                    order = &orderByAccount[linesOfAccount];
                    payeesOfLines = &payeesByAccount[linesOfAccount];
                }
            }
            Rows::Line line;
            line.transaction = row.integer(kRowTransaction);
            line.date = row.integer(kRowDate);
            if (row.integer(holdsSecurityColumn)) {
                // What a security's line item adds up to depends on its transaction's type: its object knows.
                const auto *object = mirvo::objectCast<QVTLineItem>(context->objectWithID(row.objectID(kRowLine)));
                if (!object) {
                    securityUnread = true;
                    return;
                }
                line.amount = object->accountAmount();
                line.currency = object->accountCurrency();
            } else {
                line.amount = QVTLineItem::plainAccountAmount(row.decimal(kRowAmount), row.decimal(kRowRate));
                line.currency = accountCurrency(account);
            }
            if (payees) {
                payeesOfLines->push_back(row.isNil(kRowTitle) ? std::nullopt : std::optional<QString>(row.text(kRowTitle)));
                order->push_back({line.date, row.isNil(kRowIntraDay) ? kNilFirst : row.integer(kRowIntraDay),
                                  row.isNil(kRowCreation) ? kNilFirst : row.integer(kRowCreation),
                                  row.objectID(kRowLine).primaryKey()});
            }
            const bool needsTransactionCurrency = !line.currency && line.transaction;
            lines->push_back(std::move(line));
            if (needsTransactionCurrency)
                inTransactionCurrency.emplace_back(linesOfAccount, lines->size() - 1);
        },
        &error);
    if (!answered || securityUnread)
        return false;
    if (!inTransactionCurrency.empty() && !assignTransactionCurrencies(inTransactionCurrency, wholeRange))
        return false;
    if (wholeRange) {
        m_rows->wholeRange = true;
    } else {
        for (const QVTAccount *account : accounts)
            m_rows->read.insert(account ? account->objectID().primaryKey() : 0);
    }
    return true;
}

bool QVTReportLineItemQuery::assignTransactionCurrencies(const std::vector<std::pair<qint64, size_t>> &lines,
                                                         bool everyLineRead)
{
    // The range's transactions, read once for the query: in one pass along
    // their table for a long range (cheaper than a search of it for every
    // line item), along their index of dates for a short one. A store of
    // one currency needs only those that name none, found by their index.
    if (!m_rows->transactionCurrencies && !m_rows->soleCurrency) {
        mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
        if (QVTCurrency *sole = soleStoredCurrency(*context)) {
            mirvo::RowFetchRequest request{
                QStringLiteral("Transaction"),
                mirvo::Predicate::parse(QStringLiteral("currency == nil AND date >= %@ AND date < %@"), {m_start, m_end}),
                {QString()}};
            QSet<qint64> withoutCurrency;
            mirvo::Error error;
            if (!mirvo::RowFetch::forEach(
                    *context, request, [&](const mirvo::RowCursor &row) { withoutCurrency.insert(row.integer(0)); }, &error))
                return false;
            m_rows->soleCurrency = sole;
            m_rows->transactionsWithoutCurrency = std::move(withoutCurrency);
        }
    }
    DenseIndex linesByAccount(m_rows->byAccount);
    if (m_rows->soleCurrency) {
        for (const auto &[account, index] : lines) {
            Rows::Line &line = linesByAccount[account][index];
            line.currency =
                m_rows->transactionsWithoutCurrency.contains(line.transaction) ? nullptr : m_rows->soleCurrency;
        }
        return true;
    }
    if (!m_rows->transactionCurrencies) {
        mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
        mirvo::RowFetchRequest request{QStringLiteral("Transaction"),
                                       mirvo::Predicate::parse(QStringLiteral("date >= %@ AND date < %@"), {m_start, m_end}),
                                       {QString(), QStringLiteral("currency")}};
        request.scansTable = isLongRange();
        // Once every line item of the range is read, the largest key among
        // their transactions bounds an array; else the keys are hashed.
        qint64 largest = -1;
        if (everyLineRead) {
            largest = 0;
            for (const auto &[account, accountLines] : m_rows->byAccount)
                for (const Rows::Line &line : accountLines)
                    largest = std::max(largest, line.transaction);
        }
        ValuesByKey<QVTCurrency *> currencyOfTransaction(largest, qsizetype(lines.size()));
        QHash<qint64, QVTCurrency *> currencies;
        mirvo::Error error;
        const bool answered = mirvo::RowFetch::forEach(
            *context, request,
            [&](const mirvo::RowCursor &row) {
                const mirvo::ObjectID currency = row.objectID(1);
                if (currency.isNull())
                    return;
                auto known = currencies.constFind(currency.primaryKey());
                if (known == currencies.constEnd())
                    known = currencies.insert(currency.primaryKey(),
                                              mirvo::objectCast<QVTCurrency>(context->objectWithID(currency)));
                currencyOfTransaction.insert(row.integer(0), *known);
            },
            &error);
        if (!answered)
            return false;
        m_rows->transactionCurrencies = std::move(currencyOfTransaction);
    }
    for (const auto &[account, index] : lines) {
        Rows::Line &line = linesByAccount[account][index];
        line.currency = m_rows->transactionCurrencies->value(line.transaction);
    }
    return true;
}

std::optional<QVTReportLineItemQuery::Amounts> QVTReportLineItemQuery::amountsFromRows(QVTAccount *account)
{
    if (!rowsStandFor(account))
        return std::nullopt;
    if (!m_rows) {
        m_rows = std::make_shared<Rows>();
        mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
        m_rows->usable = context && m_start.isValid() && m_end.isValid() && !context->hasChanges()
                         && std::all_of(m_sources.begin(), m_sources.end(), [this](const QVTPrimaryAccount *source) {
                                return source && rowsStandFor(source);
                            });
        if (context)
            m_rows->savedGeneration = context->persistentStoreCoordinator()->saveGeneration();
    }
    if (!m_rows->usable)
        return std::nullopt;
    const qint64 key = account ? account->objectID().primaryKey() : 0;
    if (std::optional<Amounts> kept = keptAmounts(key))
        return kept;
    const bool longRange = isLongRange();
    const auto declined = [this] {
        m_rows->usable = false;
        m_rows->byAccount.clear();
        return std::nullopt;
    };
    if (!m_rows->sourceTransactions) {
        const QList<QVTAccount *> sources(m_sources.begin(), m_sources.end());
        if (!(longRange && !m_onlySources ? readRows({}, true) : readRows(sources, false)))
            return declined();
        static const std::vector<Rows::Line> none;
        const auto linesOf = [this](const QVTPrimaryAccount *source) -> const std::vector<Rows::Line> & {
            const auto found = m_rows->byAccount.find(source->objectID().primaryKey());
            return found == m_rows->byAccount.end() ? none : found->second;
        };
        qint64 largest = 0;
        qsizetype count = 0;
        for (const QVTPrimaryAccount *source : m_sources)
            for (const Rows::Line &line : linesOf(source)) {
                largest = std::max(largest, line.transaction);
                ++count;
            }
        ValuesByKey<bool> transactions(largest, count);
        for (const QVTPrimaryAccount *source : m_sources)
            for (const Rows::Line &line : linesOf(source))
                transactions.insert(line.transaction, true);
        m_rows->sourceTransactions = std::move(transactions);
    }
    if (!m_rows->wholeRange && !m_rows->read.contains(key) && !readRows({account}, false))
        return declined();
    // Each account's amounts are asked for once (then kept): its rows move out.
    std::vector<Rows::Line> lines = takeValue(m_rows->byAccount, key);
    const std::vector<RegisterKey> order = takeValue(m_rows->orderByAccount, key);
    std::vector<std::optional<QString>> payeesOfLines = takeValue(m_rows->payeesByAccount, key);
    std::vector<size_t> kept;
    kept.reserve(lines.size());
    for (size_t index = 0; index < lines.size(); ++index)
        if (m_rows->sourceTransactions->value(lines[index].transaction))
            kept.push_back(index);
    if (m_reads == Reads::AmountsAndPayees && order.size() == lines.size())
        std::sort(kept.begin(), kept.end(), [&order](size_t a, size_t b) { return order[a] < order[b]; });
    Amounts amounts;
    amounts.reserve(kept.size());
    const bool withPayees = payeesOfLines.size() == lines.size();
    for (const size_t index : kept) {
        Rows::Line &line = lines[index];
        amounts.push_back({line.amount, line.currency, line.date,
                           withPayees ? std::move(payeesOfLines[index]) : std::nullopt});
    }
    keepAmounts(key, amounts);
    return amounts;
}

QVTReportRowsCache::Question QVTReportLineItemQuery::savedRowsQuestion() const
{
    QVTReportRowsCache::Question question{qvtReportInstant(m_start), qvtReportInstant(m_end), {}, 0};
    question.sources.reserve(m_sources.size());
    for (const QVTPrimaryAccount *source : m_sources)
        question.sources.append(source ? source->objectID().primaryKey() : 0);
    question.reads = (m_reads == Reads::AmountsAndPayees ? 2 : 0) | (m_onlySources ? 1 : 0);
    return question;
}

std::optional<QVTReportLineItemQuery::Amounts> QVTReportLineItemQuery::keptAmounts(qint64 account)
{
    const std::shared_ptr<QVTReportRowsCache> cache = m_savedRowsCache.lock();
    if (!cache)
        return std::nullopt;
    const std::shared_ptr<const QVTReportRowsCache::Lines> lines =
        cache->lines(savedRowsQuestion(), m_rows->savedGeneration, account);
    if (!lines)
        return std::nullopt;
    // The kept ids stand for this pad's own currencies.
    mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
    QHash<qint64, QVTCurrency *> currencies;
    Amounts amounts;
    amounts.reserve(lines->size());
    for (const QVTReportRowsCache::Line &line : *lines) {
        Amount amount{line.amount, nullptr, line.date, line.payee};
        if (!line.currency.isNull()) {
            auto known = currencies.constFind(line.currency.primaryKey());
            if (known == currencies.constEnd())
                known = currencies.insert(line.currency.primaryKey(),
                                          mirvo::objectCast<QVTCurrency>(context->objectWithID(line.currency)));
            amount.currency = *known;
        }
        amounts.push_back(std::move(amount));
    }
    return amounts;
}

void QVTReportLineItemQuery::keepAmounts(qint64 account, const Amounts &amounts)
{
    const std::shared_ptr<QVTReportRowsCache> cache = m_savedRowsCache.lock();
    if (!cache)
        return;
    // Kept only if no save came between the generation taken and the rows read.
    const mirvo::ManagedObjectContext *context = m_package->managedObjectContext();
    if (!context || context->hasChanges()
        || context->persistentStoreCoordinator()->saveGeneration() != m_rows->savedGeneration)
        return;
    QVTReportRowsCache::Lines lines;
    lines.reserve(amounts.size());
    for (const Amount &amount : amounts)
        lines.push_back({amount.amount, amount.currency ? amount.currency->objectID() : mirvo::ObjectID(), amount.date,
                         amount.payee});
    cache->keep(savedRowsQuestion(), m_rows->savedGeneration, account, std::move(lines));
}

const QVTReportLineItemQuery::Amounts &QVTReportLineItemQuery::amounts(QVTAccount *account)
{
    const auto kept = m_amounts.constFind(account);
    if (kept != m_amounts.constEnd())
        return *kept;
    Amounts found;
    if (m_package) {
        if (std::optional<Amounts> fromRows = amountsFromRows(account))
            found = std::move(*fromRows);
        else
            found = amountsOfLineItems(lineItems(account));
    }
    return *m_amounts.insert(account, std::move(found));
}

qint64 qvtReportInstant(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}
