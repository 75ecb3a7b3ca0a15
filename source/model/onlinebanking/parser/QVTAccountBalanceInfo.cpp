/*
 * Picks the balance and its date out of the dictionaries that the key mapping filled, for ledger
 * and available balance alike, and leaves a field empty when its entry is missing or of another
 * type.
 */
#include "parser/QVTAccountBalanceInfo.h"

namespace ofx_balance_detail {

std::optional<mirvo::Decimal> mappedDecimal(const QVariantMap &balances)
{
    const QVariant value = balances.value(QStringLiteral("balance"));
    // The type must match exactly, so a text is never converted here.
    if (value.metaType() != QMetaType::fromType<mirvo::Decimal>() || value.value<mirvo::Decimal>().isNaN())
        return std::nullopt;
    return value.value<mirvo::Decimal>();
}

QDateTime mappedDate(const QVariantMap &balances)
{
    const QVariant value = balances.value(QStringLiteral("date"));
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

} // namespace ofx_balance_detail

QVTAccountBalanceInfo QVTAccountBalanceInfo::fromMappedBalances(const QVariantMap &ledger, const QVariantMap &available)
{
    using namespace ofx_balance_detail;
    QVTAccountBalanceInfo info;
    info.ledgerBalance = mappedDecimal(ledger);
    info.ledgerBalanceDate = mappedDate(ledger);
    info.availableBalance = mappedDecimal(available);
    info.availableBalanceDate = mappedDate(available);
    return info;
}
