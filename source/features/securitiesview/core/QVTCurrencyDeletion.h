#pragma once

#include "QVTCurrencyUsage.h"

#include "core/Error.h"

class QVTAccountsPackage;
class QVTCurrency;

// The delete button's rule: a currency that something uses stays, with
// the in-use alert's texts; an unused one goes through the package's
// deleteCurrency, whose feature hooks record what device sync needs. The
// caller records nothing itself, and nothing is saved.
struct QVTCurrencyDeletion
{
    bool deleted = false;
    // The kinds that use the currency; empty when none does.
    QList<QVTCurrencyUsage::Kind> usedBy;
    // The package's refusal of an unused currency.
    mirvo::Error error;

    bool inUse() const { return !usedBy.isEmpty(); }
    // The in-use alert's message, empty when the currency was not in use.
    QString inUseMessage() const { return inUse() ? QVTCurrencyUsage::inUseMessage(usedBy) : QString(); }

    static QVTCurrencyDeletion deleteCurrency(QVTAccountsPackage *package, QVTCurrency *currency);
};
