#pragma once

#include "decimal/Decimal.h"

#include <QDateTime>

#include <optional>

class QVTPortfolioSecurityItem;
class QVTLineItem;

// A dividend, interest payment or distribution of a held security.
class QVTSecurityIncome
{
public:
    QVTSecurityIncome(const QDateTime &incomeDate, QVTPortfolioSecurityItem *securityItem)
        : m_incomeDate(incomeDate), m_securityItem(securityItem)
    {
    }

    const QDateTime &incomeDate() const { return m_incomeDate; }
    QVTPortfolioSecurityItem *securityItem() const { return m_securityItem; }
    QVTLineItem *lineItem() const { return m_lineItem; }
    void setLineItem(QVTLineItem *lineItem) { m_lineItem = lineItem; }

    // The transaction type's income type: 1 "Dividend", 2 "Interest Income",
    // 3 "Cap. Distribution", 4 "Cap. Gains Short", 5 "Cap. Gains Long".
    qint32 incomeType() const { return m_incomeType; }
    void setIncomeType(qint32 type) { m_incomeType = type; }
    // The line item's distribution: 1 "Cash", 2 "Transfer", 3 "Reinvest".
    qint32 distributionType() const { return m_distributionType; }
    void setDistributionType(qint32 type) { m_distributionType = type; }
    std::optional<mirvo::Decimal> incomeAmount() const { return m_incomeAmount; }
    void setIncomeAmount(const std::optional<mirvo::Decimal> &amount) { m_incomeAmount = amount; }

private:
    QDateTime m_incomeDate;
    QVTPortfolioSecurityItem *m_securityItem;
    QVTLineItem *m_lineItem = nullptr;
    qint32 m_incomeType = 0;
    qint32 m_distributionType = 0;
    std::optional<mirvo::Decimal> m_incomeAmount;
};
