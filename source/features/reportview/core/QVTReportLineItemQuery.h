#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

class QVTAccount;
class QVTAccountsPackage;
class QVTLineItem;
class QVTPrimaryAccount;
class QVTTransaction;

// The line items of accounts within a report's range, limited to the
// transactions that touch one of the report's source accounts: what the
// package's lineItemsFromAccount answers, kept per account for one run.
//
// The transactions of the source accounts in the range are collected once,
// so the limit is a set look-up per line item instead of a walk over each
// transaction's line items.
class QVTReportLineItemQuery
{
public:
    QVTReportLineItemQuery() = default;
    QVTReportLineItemQuery(QVTAccountsPackage *package, QDateTime start, QDateTime end,
                           QList<QVTPrimaryAccount *> sources);

    // Null: the uncategorized line items. In the register's order.
    const QList<QVTLineItem *> &lineItems(QVTAccount *account);

private:
    const QSet<const QVTTransaction *> &sourceTransactions();

    QVTAccountsPackage *m_package = nullptr;
    QDateTime m_start;
    QDateTime m_end;
    QList<QVTPrimaryAccount *> m_sources;
    std::optional<QSet<const QVTTransaction *>> m_sourceTransactions;
    QHash<const QVTAccount *, QList<QVTLineItem *>> m_lineItems;
};
