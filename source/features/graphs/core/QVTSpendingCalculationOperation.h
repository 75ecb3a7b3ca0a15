#pragma once

#include "decimal/Decimal.h"
#include "runloop/Operation.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class QVTAccountsPackage;

// What one top-level expense category (its subcategories included) cost in
// a period, in the base currency.
struct QVTSpendingSummary
{
    QString title;
    QString accountID;
    // The category's picture (or its parent's); empty when it has none.
    QString imagePath;
    mirvo::Decimal amount;

    bool operator==(const QVTSpendingSummary &) const = default;
};

// The spending of a document for the mini graph: the line items of its
// visible expense categories dated from the start (inclusive) to the end
// (exclusive), summed per top-level category, converted from each
// transaction's currency into the base currency (a missing rate counts as
// 1) and rounded as amounts. Only categories that cost something are kept,
// the costliest first. Runs on the net-worth queue, which the pane's
// graphs share, and announces its end through the operation's observers.
class QVTSpendingCalculationOperation : public mirvo::Operation
{
public:
    QVTSpendingCalculationOperation(std::shared_ptr<QVTAccountsPackage> accountsPackage, QDateTime startDate,
                                    QDateTime endDate, QString baseCurrencyID);
    ~QVTSpendingCalculationOperation() override;

    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    // Thread-safe; meaningful once the run ended. A cancelled run, or one
    // that could not read the document, is not complete.
    std::vector<QVTSpendingSummary> summaries() const;
    bool isComplete() const;

protected:
    void main() override;

private:
    bool calculate(std::vector<QVTSpendingSummary> *summaries, QString *failure);

    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    const QDateTime m_startDate;
    const QDateTime m_endDate;
    const QString m_baseCurrencyID;
    mutable std::mutex m_mutex;
    std::vector<QVTSpendingSummary> m_summaries;
    bool m_complete = false;
};
