/*
 * Links purchases to the position they explain and adds up how many shares are accounted for. The
 * position owns its purchases through shared pointers while each purchase points back weakly, so
 * the two do not keep each other alive.
 */
#include "QVTNewAccountInvestmentPositionFixup.h"

#include "core/Error.h"

using mirvo::Decimal;

// Detaching comes first, so attaching again to the same position moves the purchase to the end of
// the list and does not duplicate it. shared_from_this() requires the purchase to be owned by a
// shared_ptr.
void QVTNewAccountCostBasisInfo::setInvestmentPositionFixup(
    const std::shared_ptr<QVTNewAccountInvestmentPositionFixup> &fixup)
{
    if (const auto current = m_fixup.lock()) {
        auto infos = current->costBasisInfos();
        infos.removeAll(shared_from_this());
        current->setCostBasisInfos(infos);
    }
    m_fixup = fixup;
    if (fixup) {
        auto infos = fixup->costBasisInfos();
        infos.append(shared_from_this());
        fixup->setCostBasisInfos(infos);
    }
}

bool QVTNewAccountCostBasisInfo::validateNumberOfShares(const std::optional<Decimal> &shares, mirvo::Error *error) const
{
    if (!shares)
        return true;
    // No shares, or a negative number of them, buys nothing and would
    // divide the price by zero.
    if (*shares <= Decimal(0)) {
        if (error)
            *error = mirvo::Error(QStringLiteral("The number of shares must be greater than zero."), 113, QVariantMap{});
        return false;
    }
    // The limit itself is allowed: with 100 outstanding shares, 100 passes and 100.5 fails with
    // code 112.
    if (*shares > m_maxAllowedShares) {
        if (error)
            *error = mirvo::Error(QStringLiteral("The total shares can't exceed the outstanding shares."), 112, QVariantMap{});
        return false;
    }
    return true;
}

Decimal QVTNewAccountInvestmentPositionFixup::explainedShares() const
{
    Decimal sum(0);
    for (const auto &info : m_costBasisInfos)
        if (info->numberOfShares)
            sum = sum + *info->numberOfShares;
    return sum;
}

Decimal QVTNewAccountInvestmentPositionFixup::remainingSharesToFix() const
{
    // Purchases of 10 and 5 shares against 20 to fix leave 5. Nothing clamps the result, so
    // purchases above the position make it negative.
    return numberOfSharesToFix - explainedShares();
}
