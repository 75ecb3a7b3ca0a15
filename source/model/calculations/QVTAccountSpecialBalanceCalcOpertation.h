#pragma once

#include "primary/QVTMissingExchangeRates.h"

#include "decimal/Decimal.h"
#include "runloop/Operation.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QVTAccountsPackage;
class QVTCurrency;
class QVTPrimaryAccount;

inline constexpr auto QVTAccountSpecialBalanceCalcOpertationDidComplete =
    "QVTAccountSpecialBalanceCalcOpertationDidComplete";

// The special balances of one account, computed on a queue thread in a
// background package of the account's own: for a source account its
// securities value (in its currency), cleared and reconciled balances; for
// a smart account the total of its line items in the given currency. An
// account that is gone, or a group, leaves every value empty.
//
// When done it posts QVTAccountSpecialBalanceCalcOpertationDidComplete (the
// operation as object) on the main thread and waits until it has been
// delivered, so the results are read before the operation goes away.
class QVTAccountSpecialBalanceCalcOpertation : public mirvo::Operation
{
public:
    using OptionalDecimal = std::optional<mirvo::Decimal>;

    // Main thread only: keeps the account's package, its uniqueID and the
    // currency's uniqueID, never the objects themselves.
    QVTAccountSpecialBalanceCalcOpertation(QVTPrimaryAccount *account, QVTCurrency *currency);
    ~QVTAccountSpecialBalanceCalcOpertation() override;

    const QString &accountID() const { return m_accountID; }
    const QString &currencyID() const { return m_currencyID; }
    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }

    // Read under the operation's lock, so safe while it may still write.
    OptionalDecimal securitiesValue() const;
    OptionalDecimal clearedValue() const;
    OptionalDecimal reconciledValue() const;
    OptionalDecimal smartAccountValue() const;
    QVTMissingExchangeRates missingExchangeRates() const;

protected:
    void main() override;

private:
    void calculate();
    void calculateSourceAccount(QVTPrimaryAccount *account);
    void calculateSmartAccount(QVTPrimaryAccount *account, QVTAccountsPackage *package);

    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    const QString m_accountID;
    const QString m_currencyID;

    mutable std::mutex m_lock;
    OptionalDecimal m_securitiesValue;
    OptionalDecimal m_clearedValue;
    OptionalDecimal m_reconciledValue;
    OptionalDecimal m_smartAccountValue;
    QVTMissingExchangeRates m_missingRates;
};
