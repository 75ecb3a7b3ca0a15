#pragma once

#include "QVTSecurityIncome.h"
#include "QVTSecurityLot.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

class QVTAccountPortfolio;
class QVTLineItem;
class QVTSecurity;

// What one account holds and earned of one security: its lots, first in
// first out, and its incomes, both rebuilt from the line items in register
// order.
class QVTPortfolioSecurityItem
{
public:
    QVTPortfolioSecurityItem(QVTSecurity *security, QVTAccountPortfolio *accountPortfolio)
        : m_security(security), m_accountPortfolio(accountPortfolio)
    {
    }
    QVTPortfolioSecurityItem(const QVTPortfolioSecurityItem &) = delete;
    QVTPortfolioSecurityItem &operator=(const QVTPortfolioSecurityItem &) = delete;

    QVTSecurity *security() const { return m_security; }
    QVTAccountPortfolio *accountPortfolio() const { return m_accountPortfolio; }

    // Oldest purchase first; among lots bought the same day the later one
    // first, so it is also sold first.
    QList<QVTSecurityLot *> lots() const;
    // By date, with the same tie rule.
    QList<QVTSecurityIncome *> incomes() const;

    // Sums over the lots (zero without lots).
    mirvo::Decimal numberOfSharesOnDate(const std::optional<QDateTime> &date, bool inclusive) const;
    mirvo::Decimal costBasisOnDate(const std::optional<QDateTime> &date, bool inclusive) const;
    mirvo::Decimal realizedCapitalGainsFromDate(const std::optional<QDateTime> &fromDate,
                                                const std::optional<QDateTime> &toDate,
                                                const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                const std::optional<mirvo::DateComponents> &after,
                                                const mirvo::Calendar &calendar) const;
    mirvo::Decimal unrealizedCapitalGainsOnDate(const QDateTime &date, const mirvo::Decimal &price,
                                                const std::optional<mirvo::DateComponents> &acquiredBefore,
                                                const std::optional<mirvo::DateComponents> &after,
                                                const mirvo::Calendar &calendar) const;

    // The incomes' amounts in [fromDate, toDate); 0 for a type means any.
    mirvo::Decimal securityIncome(qint32 incomeType, qint32 distributionType, const std::optional<QDateTime> &fromDate,
                                  const std::optional<QDateTime> &toDate) const;

    QVTSecurityLot *addLot(std::unique_ptr<QVTSecurityLot> lot);
    QVTSecurityIncome *addIncome(std::unique_ptr<QVTSecurityIncome> income);

    void processLineItem(QVTLineItem *lineItem);
    void processLineItemAsBuyShares(QVTLineItem *lineItem);
    void processLineItemAsSellShares(QVTLineItem *lineItem);
    void processLineItemAsMoveShares(QVTLineItem *lineItem);
    void processLineItemAsSplitShares(QVTLineItem *lineItem);

private:
    QVTSecurity *m_security;
    QVTAccountPortfolio *m_accountPortfolio;
    std::vector<std::unique_ptr<QVTSecurityLot>> m_lots;
    std::vector<std::unique_ptr<QVTSecurityIncome>> m_incomes;
};
