/*
 * Adds up what a document's accounts hold on a row of monthly dates, split into cash and
 * securities and into assets and liabilities. main lets calculate fill a local Series from a
 * background copy of the document, publishes the outcome under the mutex and then posts the finish
 * notification to the main thread. The getters take the same mutex, so they can be called while a
 * run is under way. A run that fails or is cancelled notifies too, with isComplete false.
 */
#include "QVTNetWorthCalculationOperation.h"

#include "base/QVTFCalendarInterval.h"
#include "filesystem/QVTFThreading.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"
#include "QVTDocumentReadability.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using mirvo::Decimal;

Q_LOGGING_CATEGORY(qvtNetWorthChartLog, "mirvo.graphs.networth")

QVTNetWorthCalculationOperation::QVTNetWorthCalculationOperation(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                                 QDateTime startDate, QString baseCurrencyID,
                                                                 quint64 intervalLength)
    : m_accountsPackage(std::move(accountsPackage))
    , m_startDate(std::move(startDate))
    , m_baseCurrencyID(std::move(baseCurrencyID))
    , m_intervalLength(intervalLength)
{
}

QVTNetWorthCalculationOperation::~QVTNetWorthCalculationOperation()
{
    // The operation's last reference may go on a queue thread, so the package is handed over here
    // instead of being released by the member's own destructor.
    qvtfReleaseOnMainThread(std::move(m_accountsPackage));
}

mirvo::OperationQueue &QVTNetWorthCalculationOperation::netWorthQueue()
{
    // Held by a pointer that is not deleted, so no static destructor takes the queue away at exit.
    static mirvo::OperationQueue *queue = [] {
        auto *made = new mirvo::OperationQueue; // one for every window, for the life of the process
        made->setName(QStringLiteral("Net Worth"));
        // Drained when the application object goes: a run still reading
        // the document while the process tears down its statics crashes.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                // Cancelling first keeps the wait short: calculate looks at the flag before each
                // account and stops there.
                QVTNetWorthCalculationOperation::netWorthQueue().cancelAllOperations();
                QVTNetWorthCalculationOperation::netWorthQueue().waitUntilAllOperationsAreFinished();
            });
        return made;
    }();
    return *queue;
}

QDateTime QVTNetWorthCalculationOperation::startDateForToday(const QDateTime &today, quint64 intervalLength,
                                                             const mirvo::Calendar &calendar)
{
    const QDateTime month = dateByRoundingDownDate(calendar, today, QVTFCalendarIntervalMonth);
    // The months are made signed before the subtraction, which could otherwise wrap below zero.
    // With 12 intervals and today in March 2024, this gives 1 March less 10 months, 1 May 2023;
    // the twelfth date is then 1 April 2024, the start of next month.
    return dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, 2 - qint64(intervalLength), month);
}

QVTNetWorthCalculationOperation::Series QVTNetWorthCalculationOperation::series() const
{
    std::lock_guard lock(m_mutex);
    return m_series;
}

bool QVTNetWorthCalculationOperation::isComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

QString QVTNetWorthCalculationOperation::failure() const
{
    // Empty after a cancelled run as well as a complete one, so isComplete has to tell those two
    // apart.
    std::lock_guard lock(m_mutex);
    return m_failure;
}

namespace {

// The converted amount added to one side; false on an overflow no real book reaches.
bool addConverted(Decimal *side, const Decimal &amount, const Decimal &rate)
{
    // A rate of one only needs rounding. An empty result from either step leaves the side's total
    // as it was.
    const std::optional<Decimal> converted =
        rate == Decimal::one() ? QVTCurrency::round(amount) : QVTCurrency::multiply(amount, rate);
    const std::optional<Decimal> sum = converted ? QVTCurrency::add(*side, *converted) : std::nullopt;
    if (!sum)
        return false;
    *side = *sum;
    return true;
}

} // namespace

bool QVTNetWorthCalculationOperation::calculate(Series *series, QString *failure)
{
    const std::shared_ptr<QVTAccountsPackage> background = qvtReadableBackgroundPackage(m_accountsPackage, failure);
    if (!background)
        return false;
    QVTCurrency *baseCurrency = background->currencyForId(m_baseCurrencyID);
    // Null when the package is of another type; every foreign currency then counts as having no
    // rate.
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(background->currencyFeaturePackage());
    const mirvo::Calendar calendar = m_calendar.value_or(background->packageCalendar());
    const std::size_t count = std::size_t(m_intervalLength);
    std::vector<QDateTime> periodDates;
    for (std::size_t i = 0; i < count; ++i)
        periodDates.push_back(dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, qint64(i), m_startDate));
    // The four lists get the same length, so index i means periodDates[i] in each of them.
    for (auto *values : {&series->cashAssets, &series->cashLiabilities, &series->securityAssets,
                         &series->securityLiabilities})
        values->assign(count, Decimal(0));

    // Account by account, so each account's balances are read once in date order.
    for (QVTPrimaryAccount *account : background->orderedActiveSourceAccounts()) {
        // Leaves the failure text empty, by which main tells a cancelled run from a failed one.
        if (isCancelled())
            return false;
        if (!account->includeInAccountTotals())
            continue;
        Decimal rate = Decimal::one();
        QVTCurrency *accountCurrency = account->currency();
        // The rate is looked up once per account and used for all its dates. When none is known it
        // stays at one, so 100 in the foreign currency counts as 100 in the base currency, and the
        // pair is noted in missingRates.
        if (baseCurrency && accountCurrency && accountCurrency->code() != baseCurrency->code()) {
            const std::optional<Decimal> known =
                rates ? rates->exchangeRateFrom(accountCurrency->code(), baseCurrency->code()) : std::nullopt;
            if (known)
                rate = *known;
            else
                series->missingRates.add(accountCurrency->code(), baseCurrency->code());
        }
        const bool securities = account->supportsSecurityLineItems();
        for (std::size_t i = 0; i < count; ++i) {
            const Decimal cash = account->balanceByDate(periodDates[i]);
            // The sign is judged date by date, so one account can change sides: 500 on the first
            // date adds to cashAssets[0], and -200 on the second adds to cashLiabilities[1].
            // Liabilities are summed as negative numbers, and zero goes to the assets.
            if (!addConverted(cash.isNegative() ? &series->cashLiabilities[i] : &series->cashAssets[i], cash, rate)) {
                *failure = QStringLiteral("the total of %1 is out of range").arg(account->name());
                return false;
            }
            if (!securities)
                continue;
            const Decimal value = account->securitiesValueOnDate(periodDates[i]);
            if (!addConverted(value.isNegative() ? &series->securityLiabilities[i] : &series->securityAssets[i],
                              value, rate)) {
                *failure = QStringLiteral("the securities of %1 are out of range").arg(account->name());
                return false;
            }
        }
    }
    // A cancellation during the last account is caught here, so its totals are not published.
    return !isCancelled();
}

void QVTNetWorthCalculationOperation::main()
{
    Series computed;
    QString failure;
    // An operation cancelled before it starts does not open the background copy at all.
    const bool complete = !isCancelled() && calculate(&computed, &failure);
    if (!complete) {
        if (failure.isEmpty())
            qCInfo(qvtNetWorthChartLog) << "QVTNetWorthCalculationOperation cancelled";
        else
            qCWarning(qvtNetWorthChartLog).noquote() << "QVTNetWorthCalculationOperation failed:" << failure;
    }
    {
        // State, reason and totals change under one lock. The totals are replaced only by a
        // complete run, so a failed one leaves m_series as it was.
        std::lock_guard lock(m_mutex);
        m_complete = complete;
        m_failure = failure;
        if (complete)
            m_series = std::move(computed);
    }
    // Posted after the lock is released, so an observer that calls series or failure does not wait
    // on this thread.
    mirvo::NotificationCenter::defaultCenter().postNotificationOnMainThread(
        {QString::fromLatin1(QVTNetWorthCalcuationOperationDidFinishNotification), this, {}}, false);
}
