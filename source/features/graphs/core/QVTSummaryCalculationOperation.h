#pragma once

#include "decimal/Decimal.h"
#include "primary/QVTMissingExchangeRates.h"
#include "runloop/Operation.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QVTAccountsPackage;
namespace mirvo {
class OperationQueue;
}

inline constexpr auto QVTSummaryCalcuationOperationDidFinishNotification =
    "QVTSummaryCalcuationOperationDidFinishNotification";

// The total assets and liabilities of a document in one currency, computed on
// a background copy of the document: every visible source account that counts
// in totals adds its balance plus its securities' value today, a negative
// value to the liabilities, any other to the assets.
//
// It always announces its end on the main thread (waiting for the observers),
// so the one who started it can count it as done; only a complete run is a
// result. A cancelled run, or one that could not read the document, answers
// isComplete() false and its totals are not to be shown.
class QVTSummaryCalculationOperation : public mirvo::Operation
{
public:
    // `now` is the moment the securities are valued at; invalid: the clock.
    QVTSummaryCalculationOperation(std::shared_ptr<QVTAccountsPackage> accountsPackage, QString baseCurrencyID,
                                   QDateTime now = {});
    ~QVTSummaryCalculationOperation() override;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    QString baseCurrencyID() const { return m_baseCurrencyID; }

    // Thread-safe; meaningful once the finish notification came.
    mirvo::Decimal totalAssets() const;
    mirvo::Decimal totalLiabilities() const;
    // Assets and liabilities together; none when the sum is out of range.
    std::optional<mirvo::Decimal> sumTotal() const;
    // The currency pairs without a rate, counted at 1: in the assets, in
    // the liabilities, and in either.
    QVTMissingExchangeRates missingExchangeRatesOfAssets() const;
    QVTMissingExchangeRates missingExchangeRatesOfLiabilities() const;
    QVTMissingExchangeRates missingExchangeRates() const;
    bool isComplete() const;
    // Why an incomplete run failed; empty for a cancelled one.
    QString failure() const;

    static mirvo::OperationQueue &summaryQueue();

protected:
    void main() override;

private:
    bool calculate(mirvo::Decimal *assets, mirvo::Decimal *liabilities, QVTMissingExchangeRates *missingInAssets,
                   QVTMissingExchangeRates *missingInLiabilities, QString *failure);

    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    const QString m_baseCurrencyID;
    const QDateTime m_now;
    mutable std::mutex m_mutex;
    mirvo::Decimal m_totalAssets{0};
    mirvo::Decimal m_totalLiabilities{0};
    QVTMissingExchangeRates m_missingInAssets;
    QVTMissingExchangeRates m_missingInLiabilities;
    bool m_complete = false;
    QString m_failure;
};
