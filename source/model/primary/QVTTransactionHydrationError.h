#pragma once

#include "core/Error.h"

#include <QString>

inline constexpr auto kQVTTransactionHydrationErrorDomain = "TransactionHydrationError";
enum QVTTransactionHydrationErrorCode { QVTTransactionHydrationSecurityCurrencyMismatch = 136 };

// A paste of transactions with a security into an investment account of
// another currency: the security's and the account's currency codes.
mirvo::Error qvtMakeErrorInvalidTransactionHydrationForSecurityCurrency(const QString &securityCurrencyCode,
                                                                        const QString &accountCurrencyCode);
