#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

class QVTNewAccountInvestmentPositionFixup;
class QVTSecurity;

// One purchase entered to explain shares of a position.
class QVTNewAccountCostBasisInfo : public std::enable_shared_from_this<QVTNewAccountCostBasisInfo>
{
public:
    explicit QVTNewAccountCostBasisInfo(const mirvo::Decimal &maxAllowedShares) : m_maxAllowedShares(maxAllowedShares) {}

    QDateTime acquiredDate;
    std::optional<mirvo::Decimal> numberOfShares;
    std::optional<mirvo::Decimal> commission;
    std::optional<mirvo::Decimal> sharesPrice; // the total paid for the shares

    mirvo::Decimal maxAllowedShares() const { return m_maxAllowedShares; }

    // Attaching adds the info to the position's purchases; null takes it
    // off the position it explained.
    std::shared_ptr<QVTNewAccountInvestmentPositionFixup> investmentPositionFixup() const { return m_fixup.lock(); }
    void setInvestmentPositionFixup(const std::shared_ptr<QVTNewAccountInvestmentPositionFixup> &fixup);

    // Empty is accepted (nothing entered yet); otherwise above zero and at
    // most the outstanding shares. Outstanding shares exceeded: code 112.
    bool validateNumberOfShares(const std::optional<mirvo::Decimal> &shares, mirvo::Error *error) const;

private:
    mirvo::Decimal m_maxAllowedShares;
    std::weak_ptr<QVTNewAccountInvestmentPositionFixup> m_fixup;
};

// A downloaded position that the account's transactions do not explain.
class QVTNewAccountInvestmentPositionFixup
{
public:
    QVTSecurity *security = nullptr; // in the scratch package
    mirvo::Decimal numberOfSharesToFix;
    std::optional<mirvo::Decimal> marketValue;

    const QList<std::shared_ptr<QVTNewAccountCostBasisInfo>> &costBasisInfos() const { return m_costBasisInfos; }
    void setCostBasisInfos(QList<std::shared_ptr<QVTNewAccountCostBasisInfo>> infos) { m_costBasisInfos = std::move(infos); }

    // The shares the purchases explain (those with shares).
    mirvo::Decimal explainedShares() const;
    mirvo::Decimal remainingSharesToFix() const;
    bool isBalanced() const { return explainedShares() == numberOfSharesToFix; }

private:
    QList<std::shared_ptr<QVTNewAccountCostBasisInfo>> m_costBasisInfos;
};
