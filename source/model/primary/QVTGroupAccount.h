#pragma once

#include "primary/QVTPrimaryAccount.h"

#include <QSet>

class QVTLineItem;

// A folder of source accounts in the source list (type 6). It holds no
// line items of its own; it shows its members' and caches their total
// while they share one currency.
class QVTGroupAccount : public QVTPrimaryAccount
{
public:
    // Members by index.
    QList<QVTPrimaryAccount *> orderedChildAccounts() const;
    // The union of every member's line items.
    QList<QVTLineItem *> memberLineItems() const;
    // The members' line items in register order, sorted at each read.
    QList<QVTLineItem *> orderedLineItems() override;
    // The group and all its members take the flag.
    void setHidden(bool hidden) override;

    // The members' total (hidden members left out, hidden groups by their
    // own total); nil when the members' currencies differ. Cached until
    // refreshGroupTotalBalance.
    std::optional<mirvo::Decimal> groupTotalBalance() const;
    // The members' one currency; nil when they differ or there are none.
    QVTCurrency *groupCurrency() const;
    // Drops the cached total here and in the groups above.
    void refreshGroupTotalBalance();

    static QVTGroupAccount *insertNewGroupAccount(const QString &name, mirvo::ManagedObjectContext *context,
                                                  mirvo::Error *error);
    static QList<QVTGroupAccount *> orderedGroupAccountsLimitToActive(bool active, mirvo::ManagedObjectContext *context);

    // Background balances
    //
    // The sums over the ordered members (groups by their own sums) of each
    // member's figure in `currency`.
    mirvo::Decimal cashBalanceForCurrency(QVTCurrency *currency, QVTMissingExchangeRates *missingRates = nullptr) const override;
    mirvo::Decimal securitiesValueForCurrency(QVTCurrency *currency,
                                              QVTMissingExchangeRates *missingRates = nullptr) const override;
    mirvo::Decimal clearedValueForCurrency(QVTCurrency *currency,
                                           QVTMissingExchangeRates *missingRates = nullptr) const override;
    mirvo::Decimal reconciledValueForCurrency(QVTCurrency *currency,
                                              QVTMissingExchangeRates *missingRates = nullptr) const override;

private:
    // Empty: not computed; holding nullopt: no total (mixed currencies).
    mutable std::optional<std::optional<mirvo::Decimal>> m_groupTotalBalance;
};
