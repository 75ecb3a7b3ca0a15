#pragma once

#include "primary/QVTAccountsPackage.h"
#include "reports/QVTReportRowsCache.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class QVTAccount;
class QVTCurrency;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransaction;

// An instant as the amounts hold dates, in milliseconds; an invalid date
// before every other, as QDateTime orders it.
qint64 qvtReportInstant(const QDateTime &date);

// The line items of accounts within a report's range, limited to the
// transactions that touch one of the report's source accounts: what the
// package's lineItemsFromAccount answers, kept per account for one run.
//
// The transactions of the source accounts in the range are collected once,
// so the limit is a set look-up per line item instead of a walk over each
// transaction's line items.
//
// A report that only adds up reads amounts instead: the same line items as
// plain values, read from the store's saved rows in one fetch for the whole
// range (one per account for a short one) without an object per line item,
// or from the line items themselves where the rows cannot stand for them
// (unsaved changes, group and smart accounts, line items holding
// securities).
class QVTReportLineItemQuery
{
public:
    // A line item as a report adds it up: its account amount in its account
    // currency, its transaction's date (milliseconds, UTC) and, when asked
    // for, its payee (the transaction's title; none without one).
    struct Amount
    {
        mirvo::Decimal amount;
        QVTCurrency *currency = nullptr;
        qint64 date = 0;
        std::optional<QString> payee;
    };
    using Amounts = std::vector<Amount>;

    enum class Reads { Amounts, AmountsAndPayees };

    QVTReportLineItemQuery() = default;
    // With `onlySources`, amounts are asked of source accounts alone: a long
    // range reads only their rows.
    QVTReportLineItemQuery(QVTAccountsPackage *package, QDateTime start, QDateTime end,
                           QList<QVTPrimaryAccount *> sources, Reads reads = Reads::Amounts, bool onlySources = false);

    // Whether a query for these parameters would answer as this one does:
    // nothing its answers come from has changed in the package's context
    // since it was made. A report loaded again keeps such a query.
    bool answersFor(QVTAccountsPackage *package, const QDateTime &start, const QDateTime &end,
                    const QList<QVTPrimaryAccount *> &sources) const;

    // Amounts read from the store's saved rows are kept in `cache` and,
    // while the store stays as saved, taken from it by the next query of
    // the same parameters, in any scratch pad of the document.
    void setSavedRowsCache(std::weak_ptr<QVTReportRowsCache> cache) { m_savedRowsCache = std::move(cache); }

    // Null: the uncategorized line items. In the register's order.
    const QList<QVTLineItem *> &lineItems(QVTAccount *account);
    // The same line items' amounts, in no particular order.
    const Amounts &amounts(QVTAccount *account);

private:
    struct Rows;
    const QSet<const QVTTransaction *> &sourceTransactions();
    Amounts amountsOfLineItems(const QList<QVTLineItem *> &lineItems) const;
    bool rowsStandFor(const QVTAccount *account) const;
    bool isLongRange() const;
    std::optional<Amounts> amountsFromRows(QVTAccount *account);
    // The rows of the accounts' line items in the range; all accounts when
    // `accounts` is empty and `wholeRange` is true.
    bool readRows(const QList<QVTAccount *> &accounts, bool wholeRange);
    // The currencies of line items kept in their transaction's (by account
    // key and place among its rows).
    bool assignTransactionCurrencies(const std::vector<std::pair<qint64, size_t>> &lines, bool everyLineRead);
    // The kept lines of an account, or none; and the amounts read, kept.
    std::optional<Amounts> keptAmounts(qint64 account);
    void keepAmounts(qint64 account, const Amounts &amounts);
    QVTReportRowsCache::Question savedRowsQuestion() const;

    QVTAccountsPackage *m_package = nullptr;
    QDateTime m_start;
    QDateTime m_end;
    QList<QVTPrimaryAccount *> m_sources;
    std::optional<QSet<const QVTTransaction *>> m_sourceTransactions;
    QHash<const QVTAccount *, QList<QVTLineItem *>> m_lineItems;
    Reads m_reads = Reads::Amounts;
    quint64 m_changeStamp = 0;
    bool m_onlySources = false;
    std::shared_ptr<Rows> m_rows;
    QHash<const QVTAccount *, Amounts> m_amounts;
    std::weak_ptr<QVTReportRowsCache> m_savedRowsCache;
};
