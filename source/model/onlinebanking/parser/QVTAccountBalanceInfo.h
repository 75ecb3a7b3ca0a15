#pragma once

// A statement's balances as the import review shows them: the ledger
// balance with its date and, where the bank sent one, the available balance.

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

class QVTAccountBalanceInfo
{
public:
    std::optional<mirvo::Decimal> ledgerBalance;
    QDateTime ledgerBalanceDate;
    std::optional<mirvo::Decimal> availableBalance;
    QDateTime availableBalanceDate;

    // From the mapped balance dictionaries ("balance" and "date"); a value
    // that is no decimal or no date is left out.
    static QVTAccountBalanceInfo fromMappedBalances(const QVariantMap &ledger, const QVariantMap &available = {});
};
