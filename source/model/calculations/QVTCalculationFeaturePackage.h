#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTMissingExchangeRates.h"

#include "decimal/Decimal.h"

#include <QHash>
#include <QString>

#include <memory>

class QVTAccountSpecialBalanceCalcOpertation;
class QVTCurrency;
class QVTPrimaryAccount;

namespace mirvo {
class OperationQueue;
}

inline constexpr auto kQVTAccountCalculationsDidCheckpointNotification =
    "kQVTAccountCalculationsDidCheckpointNotification";

// Keeps the per-account figures that are too costly for the main thread -
// securities value, cleared and reconciled balances, smart-account values -
// computed in the background, one operation per account, and caches them
// by the account's uniqueID.
//
// Nothing runs until one of the caches is first read (a view that shows
// balances asks for them as it draws); from then on every load and save of
// the package, and every change of the calculation currency, asks for a
// pass. Passes never overlap: requests during a pass collapse into one more
// pass after it. When the last operation of a pass has reported,
// kQVTAccountCalculationsDidCheckpointNotification is posted with the
// accounts package as object. A cancelled operation (the application
// quitting) publishes nothing: its account keeps the figures it had.
//
// Main thread only; the operations hand their results back to it.
class QVTCalculationFeaturePackage : public QVTFeaturePackageOf<QVTCalculationFeaturePackage>
{
public:
    using ValueCache = QHash<QString, mirvo::Decimal>;

    QVTCalculationFeaturePackage();
    ~QVTCalculationFeaturePackage() override;

    // The one queue of the whole process (at most 4 operations at a time).
    static mirvo::OperationQueue &operationQueue();
    static constexpr int kMaxConcurrentCalculations = 4;

    void accountsPackageDidLoad(const mirvo::Notification &notification) override;
    void accountsPackageDidSave(const mirvo::Notification &notification) override;
    // A deleted currency is not kept as the calculation currency.
    void willDeleteCurrency(QVTCurrency *currency) override;

    // Each read switches the calculations on.
    const ValueCache &accountSecuritiesValues();
    const ValueCache &accountClearedValues();
    const ValueCache &accountReconciledValues();
    const ValueCache &accountSmartAccountValues();
    // The conversions without a usable rate behind the cached figures of
    // one account (they stand as if the rate were 1); empty when there were
    // none. Does not switch the calculations on.
    QVTMissingExchangeRates missingExchangeRatesForAccount(const QString &accountID) const;

    bool wantsCalculations() const { return m_wantsCalculations; }
    qint64 outstandingCalculationOpertations() const { return m_outstanding; }
    bool calcsNeedEnqueuing() const { return m_calcsNeedEnqueuing; }
    // Passes started since the feature was made (for the views' and tests' sake).
    int passCount() const { return m_passCount; }

    // The currency smart-account values are computed in. Without one, the
    // package's default currency, when the document has it, is taken (never
    // created) and a pass is asked for.
    QVTCurrency *calculationCurrency();
    void setCalculationCurrency(QVTCurrency *currency);

    // Starts a pass now, or remembers the request while one runs.
    void enqueueCalcs();
    void startSecuritiesCalcForAccount(QVTPrimaryAccount *account);
    void sendCheckpointNotification();
    void accountSecuritiesValueOpertationDidComplete(const QVTAccountSpecialBalanceCalcOpertation &operation);

private:
    void wantCalculations();
    // The calculation currency, taking the default one without asking for a pass.
    QVTCurrency *resolveCalculationCurrency();

    ValueCache m_securitiesValues;
    ValueCache m_clearedValues;
    ValueCache m_reconciledValues;
    ValueCache m_smartAccountValues;
    QHash<QString, QVTMissingExchangeRates> m_missingRates;
    bool m_wantsCalculations = false;
    qint64 m_outstanding = 0;
    bool m_calcsNeedEnqueuing = false;
    int m_passCount = 0;
    QVTCurrency *m_calculationCurrency = nullptr;
};

// The package's calculation feature, or null when it has none.
QVTCalculationFeaturePackage *qvtCalculationPackage(const QVTAccountsPackage *package);

// The package's display currency was read or set: the calculations follow it.
void qvtCalculationCurrencyFollowsDisplayCurrency(QVTAccountsPackage *package, QVTCurrency *currency);
