#pragma once

#include <QList>
#include <QString>

class QVTAccountsPackage;
class QVTCurrency;

// What keeps a currency from being deleted: the kinds of the document's
// records that use it, and the alert that names them.
class QVTCurrencyUsage
{
public:
    // In the order the alert names them.
    enum class Kind { Accounts, Transactions, Reports, Securities, Budgets };

    // Every kind with at least one record in that currency: source accounts
    // and transactions by fetch, active securities by their list, saved
    // reports and budgets by their feature packages (a package that keeps
    // no such list answers none).
    static QList<Kind> kindsUsingCurrency(QVTAccountsPackage *package, const QVTCurrency *currency);

    // The kind's localized word ("accounts", "transactions", ...).
    static QString kindName(Kind kind);
    // "transactions"; "accounts and securities"; "accounts, transactions and reports".
    static QString kindListText(const QList<Kind> &kinds);

    // The alert: "Cannot Delete Currency" with the kinds filled into its message.
    static QString inUseTitle();
    static QString inUseMessage(const QList<Kind> &kinds);
};
