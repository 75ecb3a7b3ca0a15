#pragma once

#include "primary/QVTMissingExchangeRates.h"
#include "calendar/Calendar.h"
#include "decimal/Decimal.h"
#include "runloop/Operation.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QVTAccountsPackage;
namespace mirvo {
class OperationQueue;
}

inline constexpr auto QVTNetWorthCalcuationOperationDidFinishNotification =
    "QVTNetWorthCalcuationOperationDidFinishNotification";

// The month-end positions of a document for the net-worth chart: for each
// period date (the start date plus i months) the cash assets, cash
// liabilities, security assets and security liabilities of the visible source
// accounts that count in totals, dated strictly before that date, converted
// into the base currency (a missing rate counts as 1) and rounded as amounts.
//
// It announces its end on the main thread without waiting. Only a complete run
// is a result: a cancelled run, or one that could not read the document,
// answers isComplete() false and its series are not to be shown.
class QVTNetWorthCalculationOperation : public mirvo::Operation
{
public:
    QVTNetWorthCalculationOperation(std::shared_ptr<QVTAccountsPackage> accountsPackage, QDateTime startDate,
                                    QString baseCurrencyID, quint64 intervalLength);
    ~QVTNetWorthCalculationOperation() override;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    QDateTime startDate() const { return m_startDate; }
    quint64 intervalLength() const { return m_intervalLength; }
    // The calendar months are counted in; the document's unless set before
    // the operation starts.
    void setCalendar(const mirvo::Calendar &calendar) { m_calendar = calendar; }

    struct Series
    {
        std::vector<mirvo::Decimal> cashAssets;
        std::vector<mirvo::Decimal> cashLiabilities;
        std::vector<mirvo::Decimal> securityAssets;
        std::vector<mirvo::Decimal> securityLiabilities;
        // The currency pairs without a rate, counted at 1.
        QVTMissingExchangeRates missingRates;
    };
    // Thread-safe; meaningful once the finish notification came.
    Series series() const;
    bool isComplete() const;
    QString failure() const;

    // The first period date of a chart of `intervalLength` months on `today`:
    // the start of today's month moved back so that the last period date is
    // the first of next month.
    static QDateTime startDateForToday(const QDateTime &today, quint64 intervalLength,
                                       const mirvo::Calendar &calendar);

    static mirvo::OperationQueue &netWorthQueue();

protected:
    void main() override;

private:
    bool calculate(Series *series, QString *failure);

    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    const QDateTime m_startDate;
    const QString m_baseCurrencyID;
    const quint64 m_intervalLength;
    std::optional<mirvo::Calendar> m_calendar;
    mutable std::mutex m_mutex;
    Series m_series;
    bool m_complete = false;
    QString m_failure;
};
