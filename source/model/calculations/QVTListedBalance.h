#pragma once

#include "decimal/Decimal.h"
#include "primary/QVTMissingExchangeRates.h"

#include <QString>

#include <optional>

class QVTAccountsPackage;
class QVTCurrency;
class QVTPrimaryAccount;

// The balance a list of accounts shows for one (the source list, the
// account manager): an account's own in its own currency, cash and
// securities; a group's or a smart account's in the display currency,
// with the currency pairs that had no rate and were counted at 1.
struct QVTListedBalance
{
    mirvo::Decimal value;
    QVTCurrency *currency = nullptr;
    QVTMissingExchangeRates missingRates;

    // None without a currency to show it in.
    static std::optional<QVTListedBalance> of(QVTAccountsPackage *package, QVTPrimaryAccount *account);

    // In the currency's format, marked when a rate was missing.
    QString text() const;
};
