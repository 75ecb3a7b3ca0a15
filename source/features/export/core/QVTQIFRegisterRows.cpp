/*
 * Reads the saved store in whole-table scans, transactions first and line items second, then joins
 * the rows in memory by position. A line item holds the index of its transaction, a transaction
 * holds a slice of the leg list, and a register is a list of line item indices. The joins lean on
 * side arrays filled in the same callback as the rows, so index i means the same row in each of
 * them. Legs are grouped and sorted per transaction, then registers are collected, sorted and cut
 * to the dates. A scan that fails, or rows that cannot stand in for the objects, end the read with
 * nullopt.
 */
#include "QVTQIFRegisterRows.h"

#include "primary/QVTAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"
#include "store/RowFetch.h"

#include <QHash>

#include <algorithm>

using mirvo::Decimal;
using mirvo::ObjectID;

namespace {

// Positions of the keys in the two reads.
enum LineItemKey {
    // These are column numbers, so their order must match lineRequest.keyPaths. kSecurityValues
    // comes last because the any-value column follows the ten plain paths.
    kLineRow, kTransaction, kAccount, kAmount, kExchangeRate, kCleared, kMemo, kCreated, kSortDate, kIntraDay, kSecurityValues
};
// Same order as transactionRequest.keyPaths, whose empty first path yields the row's own key.
enum TransactionKey { kTransactionRow, kDate, kTitle, kNote, kCheckNumber, kType };

// A transaction orders its line items by creation time (none first), then
// by unique id, as QVTTransaction::orderedLineItems does.
struct LegKey
{
    std::optional<qint64> created;
    QString uniqueID;
};

bool legBefore(const LegKey &a, const LegKey &b)
{
    // With a none and b 5 the first test puts a in front; with a 5 and b none both tests fail and
    // b goes first.
    if (a.created != b.created)
        return !a.created || (b.created && *a.created < *b.created);
    return a.uniqueID < b.uniqueID;
}

// A register's order, as the store sorts it (QVTAccount's sort descriptors,
// none first, then the row's key): the rows are read unsorted, since
// SQLite would sort the whole table through temporary files.
struct RegisterKey
{
    std::optional<qint64> date;
    std::optional<qint64> intraDay;
    std::optional<qint64> created;
    // Last tie-breaker: row keys differ, so two entries never compare equal and the sort has one
    // possible result.
    qint64 row = 0;
};

// Answers -1, 0 or 1: none against 5 gives -1, 5 against none gives 1, and two nones give 0 so
// that the next key decides.
int compareOptional(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return !a ? -1 : 1;
    return *a < *b ? -1 : 1;
}

bool registerBefore(const RegisterKey &a, const RegisterKey &b)
{
    if (const int c = compareOptional(a.date, b.date))
        return c < 0;
    if (const int c = compareOptional(a.intraDay, b.intraDay))
        return c < 0;
    if (const int c = compareOptional(a.created, b.created))
        return c < 0;
    return a.row < b.row;
}

} // namespace

// Counts entries after the date cut. An account named twice counts twice, matching what is
// written.
qsizetype QVTQIFRegisterRows::entryCount() const
{
    qsizetype count = 0;
    for (const std::vector<qsizetype> &entries : m_registers)
        count += qsizetype(entries.size());
    return count;
}

std::optional<QVTQIFRegisterRows> QVTQIFRegisterRows::read(mirvo::ManagedObjectContext *context,
                                                           const QList<QVTPrimaryAccount *> &accounts,
                                                           const QDateTime &startDate, const QDateTime &endDate)
{
    if (!context || context->hasChanges())
        return std::nullopt;
    QVTQIFRegisterRows rows;
    mirvo::Error error;
    // Both arrays run parallel to rows.m_transactions and must grow together with it.
    std::vector<qint64> transactionKeys;
    std::vector<ObjectID> types;
    mirvo::RowFetchRequest transactionRequest;
    transactionRequest.entityName = QStringLiteral("Transaction");
    transactionRequest.keyPaths = {QString(), QStringLiteral("date"), QStringLiteral("title"), QStringLiteral("note"),
                                   QStringLiteral("checkNumber"), QStringLiteral("transactionType")};
    transactionRequest.scansTable = true;
    const bool readTransactions = mirvo::RowFetch::forEach(*context, transactionRequest, [&](const mirvo::RowCursor &row) {
        Transaction transaction;
        // A missing date stays none; reading it as 0 would turn it into the first day of 1970.
        if (!row.isNil(kDate))
            transaction.date = row.integer(kDate);
        transaction.title = row.text(kTitle);
        transaction.note = row.text(kNote);
        if (!row.isNil(kCheckNumber))
            transaction.checkNumber = row.integer(kCheckNumber);
        rows.m_transactions.push_back(std::move(transaction));
        transactionKeys.push_back(row.integer(kTransactionRow));
        types.push_back(row.objectID(kType));
    }, &error);
    if (!readTransactions)
        return std::nullopt;

    // These four run parallel to rows.m_lineItems. A row must be pushed to all of them or to none,
    // or the later steps pair the wrong rows.
    std::vector<qint64> lineTransactionKeys;
    std::vector<ObjectID> lineAccounts;
    std::vector<LegKey> legKeys;
    std::vector<RegisterKey> registerKeys;
    const auto optionalInteger = [](const mirvo::RowCursor &row, int column) {
        return row.isNil(column) ? std::nullopt : std::optional<qint64>(row.integer(column));
    };
    mirvo::RowFetchRequest lineRequest;
    lineRequest.entityName = QStringLiteral("LineItem");
    lineRequest.keyPaths = {QString(), QStringLiteral("transaction"), QStringLiteral("account"), QStringLiteral("amount"),
                            QStringLiteral("exchangeRate"), QStringLiteral("cleared"), QStringLiteral("memo"),
                            QStringLiteral("creationTime"), QStringLiteral("transaction.date"), QStringLiteral("intraDaySortIndex")};
    // One column says whether any security field holds a value.
    lineRequest.anyValueKeyPaths = {{QStringLiteral("security"), QStringLiteral("shares"), QStringLiteral("price"),
                                     QStringLiteral("commission"), QStringLiteral("securityIncome")}};
    lineRequest.scansTable = true;
    bool securities = false;
    const bool readLineItems = mirvo::RowFetch::forEach(*context, lineRequest, [&](const mirvo::RowCursor &row) {
        // The flag stays set once a row has a security value, so the remaining rows are passed
        // over cheaply and the partial result is dropped after the scan.
        securities = securities || row.integer(kSecurityValues) != 0;
        if (securities)
            return;
        LineItem line;
        line.accountAmount = QVTLineItem::plainAccountAmount(row.decimal(kAmount), row.decimal(kExchangeRate));
        if (!row.isNil(kCleared))
            line.cleared = row.integer(kCleared) != 0;
        line.memo = row.text(kMemo);
        rows.m_lineItems.push_back(std::move(line));
        const ObjectID transaction = row.objectID(kTransaction);
        // 0 stands for no transaction; the join below tests for keys above 0.
        lineTransactionKeys.push_back(transaction.isNull() ? 0 : transaction.primaryKey());
        lineAccounts.push_back(row.objectID(kAccount));
        legKeys.push_back({optionalInteger(row, kCreated), QString()});
        registerKeys.push_back({optionalInteger(row, kSortDate), optionalInteger(row, kIntraDay), optionalInteger(row, kCreated),
                                row.integer(kLineRow)});
    }, &error);
    if (!readLineItems || securities)
        return std::nullopt;

    // Transactions by row key, their types, and the line items' accounts:
    // objects (faults) only for these few.
    qint64 largestKey = 0;
    for (const qint64 key : transactionKeys)
        largestKey = std::max(largestKey, key);
    // A direct table from row key to index: keys 2 and 5 give six slots, with 0 at slot 2, 1 at
    // slot 5 and -1 elsewhere. Its size follows the largest key, not the number of rows.
    std::vector<qsizetype> transactionAt(size_t(largestKey) + 1, -1);
    for (size_t i = 0; i < transactionKeys.size(); ++i)
        transactionAt[size_t(transactionKeys[i])] = qsizetype(i);
    // Each type is looked up once, however many transactions share it. An object that is not a
    // QVTTransactionType counts as not requiring a security.
    QHash<ObjectID, bool> securityRequired;
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i].isNull())
            continue;
        auto known = securityRequired.constFind(types[i]);
        if (known == securityRequired.constEnd()) {
            const auto *type = mirvo::objectCast<QVTTransactionType>(context->objectWithID(types[i]));
            known = securityRequired.insert(types[i], type && type->securityRequired());
        }
        rows.m_transactions[i].securityRequired = *known;
    }
    QHash<ObjectID, const QVTAccount *> accountOf;
    for (size_t i = 0; i < rows.m_lineItems.size(); ++i) {
        LineItem &line = rows.m_lineItems[i];
        const qint64 key = lineTransactionKeys[i];
        // A key past the table gives -1 just as key 0 does; the next test tells the two cases
        // apart.
        line.transaction = key > 0 && key <= largestKey ? transactionAt[size_t(key)] : -1;
        // Saved by another context between the two reads: read objects.
        if (key > 0 && line.transaction < 0)
            return std::nullopt;
        const ObjectID &id = lineAccounts[i];
        if (id.isNull())
            continue;
        auto known = accountOf.constFind(id);
        if (known == accountOf.constEnd())
            known = accountOf.insert(id, mirvo::objectCast<QVTAccount>(context->objectWithID(id)));
        line.account = *known;
    }

    // Each transaction's line items together, in its order.
    for (const LineItem &line : rows.m_lineItems) {
        // First of three passes that group the legs without sorting the whole list: count, turn
        // counts into start positions, then fill. Counts of 2, 0 and 3 give starts of 0, 2 and 2
        // and five slots in all.
        if (line.transaction >= 0)
            ++rows.m_transactions[size_t(line.transaction)].legCount;
    }
    qsizetype next = 0;
    for (Transaction &transaction : rows.m_transactions) {
        transaction.firstLeg = next;
        next += transaction.legCount;
        // Reset because the fill below uses it as its write position; it is back at the full count
        // when the fill ends.
        transaction.legCount = 0;
    }
    rows.m_legs.resize(size_t(next));
    for (size_t i = 0; i < rows.m_lineItems.size(); ++i) {
        const qsizetype owner = rows.m_lineItems[i].transaction;
        if (owner < 0)
            continue;
        Transaction &transaction = rows.m_transactions[size_t(owner)];
        rows.m_legs[size_t(transaction.firstLeg + transaction.legCount++)] = qsizetype(i);
    }
    // Legs made in the same millisecond are ordered by their unique ids,
    // read only when some are: new line items are made a millisecond apart.
    bool tied = false;
    for (const Transaction &transaction : rows.m_transactions) {
        const auto first = rows.m_legs.begin() + transaction.firstLeg;
        // The legs are still in scan order here, so equal times need not be neighbours and each
        // pair is compared. Two legs without a creation time also count as tied.
        for (auto leg = first; !tied && leg + 1 < first + transaction.legCount; ++leg)
            for (auto other = leg + 1; !tied && other < first + transaction.legCount; ++other)
                tied = legKeys[size_t(*leg)].created == legKeys[size_t(*other)].created;
        if (tied)
            break;
    }
    if (tied) {
        qint64 largestLine = 0;
        for (const RegisterKey &key : registerKeys)
            largestLine = std::max(largestLine, key.row);
        // The same kind of table as transactionAt, from a line item's row key to its index.
        std::vector<qsizetype> lineAt(size_t(largestLine) + 1, -1);
        for (size_t i = 0; i < registerKeys.size(); ++i)
            lineAt[size_t(registerKeys[i].row)] = qsizetype(i);
        mirvo::RowFetchRequest idRequest;
        idRequest.entityName = QStringLiteral("LineItem");
        idRequest.keyPaths = {QString(), QStringLiteral("uniqueID")};
        idRequest.scansTable = true;
        bool complete = true;
        const bool readIDs = mirvo::RowFetch::forEach(*context, idRequest, [&](const mirvo::RowCursor &row) {
            const qint64 key = row.integer(0);
            const qsizetype at = key >= 0 && key < qint64(lineAt.size()) ? lineAt[size_t(key)] : -1;
            if (at < 0) {
                complete = false; // saved meanwhile
                // This leaves only the callback for one row; `complete` carries the failure out of
                // the scan.
                return;
            }
            legKeys[size_t(at)].uniqueID = row.text(1);
        }, &error);
        if (!readIDs || !complete)
            return std::nullopt;
    }
    for (const Transaction &transaction : rows.m_transactions) {
        if (transaction.legCount < 2)
            continue;
        const auto first = rows.m_legs.begin() + transaction.firstLeg;
        // Sorts only this transaction's slice. When the ids were not read they are all empty, but
        // then no two creation times in a slice are equal and the ids are never compared.
        std::sort(first, first + transaction.legCount,
                  [&](qsizetype a, qsizetype b) { return legBefore(legKeys[size_t(a)], legKeys[size_t(b)]); });
    }

    // Each account's register: its line items in the register's order, cut
    // to the dates as the register cuts them.
    const std::optional<qint64> start = startDate.isValid() ? std::optional<qint64>(startDate.toMSecsSinceEpoch()) : std::nullopt;
    const std::optional<qint64> end = endDate.isValid() ? std::optional<qint64>(endDate.toMSecsSinceEpoch()) : std::nullopt;
    // A line item without a transaction answers none, like one whose transaction has no date.
    const auto dateOf = [&](qsizetype line) -> std::optional<qint64> {
        const qsizetype owner = rows.m_lineItems[size_t(line)].transaction;
        return owner >= 0 ? rows.m_transactions[size_t(owner)].date : std::nullopt;
    };
    // Needs entries already in register order and a bound that is set. Undated entries count as
    // before any bound, which agrees with their place at the front.
    const auto firstOnOrAfter = [&](const std::vector<qsizetype> &entries, const std::optional<qint64> &bound) {
        const auto before = [&](qsizetype line) {
            const std::optional<qint64> date = dateOf(line);
            return !date || *date < *bound;
        };
        return std::partition_point(entries.begin(), entries.end(), before) - entries.begin();
    };
    // Maps an account to its first position in the list; later repeats are filled by copying at
    // the end.
    QHash<ObjectID, qsizetype> exported; // an account named twice is written twice
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (!exported.contains(accounts.at(i)->objectID()))
            exported.insert(accounts.at(i)->objectID(), i);
    }
    std::vector<std::vector<qsizetype>> registers(size_t(accounts.size()));
    for (size_t i = 0; i < rows.m_lineItems.size(); ++i) {
        if (lineAccounts[i].isNull())
            continue;
        // Line items of accounts that are not exported stay in m_lineItems, since they may be legs
        // of an exported entry.
        const auto owner = exported.constFind(lineAccounts[i]);
        if (owner != exported.constEnd())
            registers[size_t(*owner)].push_back(qsizetype(i));
    }
    for (std::vector<qsizetype> &entries : registers) {
        std::sort(entries.begin(), entries.end(),
                  [&](qsizetype a, qsizetype b) { return registerBefore(registerKeys[size_t(a)], registerKeys[size_t(b)]); });
        // The start is included and the end is not: dates none, 10, 20, 20, 30 with start 20 and
        // end 30 give first 2 and last 4, which keeps both entries of 20. A start date therefore
        // also drops undated entries.
        const qsizetype first = start ? firstOnOrAfter(entries, start) : 0;
        const qsizetype last = end ? firstOnOrAfter(entries, end) : qsizetype(entries.size());
        // An end before the start makes an empty register instead of a reversed range.
        if (first >= last)
            entries.clear();
        else
            entries = std::vector<qsizetype>(entries.begin() + first, entries.begin() + last);
    }
    // Runs after sorting and cutting, so a repeated account receives the finished register.
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const qsizetype first = exported.value(accounts.at(i)->objectID());
        if (first != i)
            registers[size_t(i)] = registers[size_t(first)];
    }
    rows.m_registers = std::move(registers);
    return rows;
}
