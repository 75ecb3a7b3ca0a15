/*
 * Totals what a document owns and owes in one base currency. main lets calculate fill local
 * variables, stores them under the mutex in one step, and then posts the finish notification, so
 * an observer finds the outcome of this run in the accessors. Cancelled and failed runs take the
 * same path but store no totals; the failure text tells the two apart. The operations are meant
 * for a shared queue, which is emptied before the process ends.
 */
#include "QVTSummaryCalculationOperation.h"

#include "filesystem/QVTFThreading.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"
#include "QVTDocumentReadability.h"

#include <QCoreApplication>
#include <QLoggingCategory>

using mirvo::Decimal;

Q_LOGGING_CATEGORY(qvtSummaryLog, "mirvo.graphs.summary")

QVTSummaryCalculationOperation::QVTSummaryCalculationOperation(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                               QString baseCurrencyID, QDateTime now)
    : m_accountsPackage(std::move(accountsPackage))
    , m_baseCurrencyID(std::move(baseCurrencyID))
    , m_now(std::move(now))
{
}

QVTSummaryCalculationOperation::~QVTSummaryCalculationOperation()
{
    // The last reference may go on a worker; the package must go on the main thread.
    qvtfReleaseOnMainThread(std::move(m_accountsPackage));
}

mirvo::OperationQueue &QVTSummaryCalculationOperation::summaryQueue()
{
    // The initializer runs once, even if several threads ask for the queue first. The queue is
    // never deleted, so no static destructor can take it away from a running operation.
    static mirvo::OperationQueue *queue = [] {
        auto *made = new mirvo::OperationQueue; // one for every window, for the life of the process
        made->setName(QStringLiteral("Summary"));
        // Drained when the application object goes: a run still reading
        // the document while the process tears down its statics crashes.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                // Cancelling comes first: a running calculation then stops at its next account,
                // and the wait below is short.
                QVTSummaryCalculationOperation::summaryQueue().cancelAllOperations();
                QVTSummaryCalculationOperation::summaryQueue().waitUntilAllOperationsAreFinished();
            });
        made->setMaxConcurrentOperationCount(4);
        return made;
    }();
    return *queue;
}

Decimal QVTSummaryCalculationOperation::totalAssets() const
{
    std::lock_guard lock(m_mutex);
    return m_totalAssets;
}

Decimal QVTSummaryCalculationOperation::totalLiabilities() const
{
    std::lock_guard lock(m_mutex);
    return m_totalLiabilities;
}

std::optional<Decimal> QVTSummaryCalculationOperation::sumTotal() const
{
    std::lock_guard lock(m_mutex);
    // Liabilities are stored as negative numbers, so adding them gives the net worth: 1000 and
    // -300 make 700. Both are read under one lock and so belong to the same run.
    return QVTCurrency::add(m_totalAssets, m_totalLiabilities);
}

QVTMissingExchangeRates QVTSummaryCalculationOperation::missingExchangeRatesOfAssets() const
{
    std::lock_guard lock(m_mutex);
    return m_missingInAssets;
}

QVTMissingExchangeRates QVTSummaryCalculationOperation::missingExchangeRatesOfLiabilities() const
{
    std::lock_guard lock(m_mutex);
    return m_missingInLiabilities;
}

QVTMissingExchangeRates QVTSummaryCalculationOperation::missingExchangeRates() const
{
    std::lock_guard lock(m_mutex);
    // United in a copy, so the separate sets for assets and liabilities stay as they are.
    QVTMissingExchangeRates either = m_missingInAssets;
    either.unite(m_missingInLiabilities);
    return either;
}

bool QVTSummaryCalculationOperation::isComplete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

QString QVTSummaryCalculationOperation::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

// Walks the accounts once and writes to the caller's variables as it goes. After a false return
// they may hold a partial sum, so main discards them.
bool QVTSummaryCalculationOperation::calculate(Decimal *assets, Decimal *liabilities,
                                               QVTMissingExchangeRates *missingInAssets,
                                               QVTMissingExchangeRates *missingInLiabilities, QString *failure)
{
    const std::shared_ptr<QVTAccountsPackage> background = qvtReadableBackgroundPackage(m_accountsPackage, failure);
    if (!background)
        return false;
    QVTCurrency *baseCurrency = background->currencyForId(m_baseCurrencyID);
    if (!baseCurrency) {
        // Without it every balance would count as zero: a wrong total.
        *failure = QStringLiteral("the currency %1 is not in the document").arg(m_baseCurrencyID);
        return false;
    }
    // Read once before the loop, so the securities of all accounts are valued at the same moment.
    const QDateTime now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    for (QVTPrimaryAccount *account : background->orderedActiveSourceAccounts()) {
        if (isCancelled())
            return false;
        if (!account->includeInAccountTotals())
            continue;
        // Collected per account first, because the side it belongs to is known only after the
        // account's value has been worked out.
        QVTMissingExchangeRates missing;
        // Only accounts that hold securities have any to value.
        const Decimal securities = account->supportsSecurityLineItems()
            ? account->securitiesValueOnDate(now, baseCurrency, &missing)
            : Decimal(0);
        const std::optional<Decimal> value =
            QVTCurrency::add(account->balanceForDate(QDateTime(), baseCurrency, &missing), securities);
        // The sign of the whole account decides, not that of its parts: a balance of -200 with
        // securities worth 500 adds 300 to the assets and nothing to the liabilities.
        const bool owed = value && value->isNegative();
        Decimal *side = owed ? liabilities : assets;
        (owed ? missingInLiabilities : missingInAssets)->unite(missing);
        // Also empty when the account's own value was out of range, so both cases end in the
        // failure below.
        const std::optional<Decimal> sum = value ? QVTCurrency::add(*side, *value) : std::nullopt;
        if (!sum) {
            *failure = QStringLiteral("the total of %1 is out of range").arg(account->name());
            return false;
        }
        *side = *sum;
    }
    // A cancellation during the last account is caught here, as the loop does not check again.
    return !isCancelled();
}

void QVTSummaryCalculationOperation::main()
{
    Decimal assets(0);
    Decimal liabilities(0);
    QVTMissingExchangeRates missingInAssets;
    QVTMissingExchangeRates missingInLiabilities;
    QString failure;
    const bool complete =
        !isCancelled() && calculate(&assets, &liabilities, &missingInAssets, &missingInLiabilities, &failure);
    if (!complete) {
        if (failure.isEmpty())
            qCInfo(qvtSummaryLog) << "QVTSummaryCalculationOperation cancelled";
        else
            qCWarning(qvtSummaryLog).noquote() << "QVTSummaryCalculationOperation failed:" << failure;
    }
    {
        // The lock has to end with this block. The post below waits for its observers on the main
        // thread, and an observer calling an accessor would block forever on a mutex still held
        // here.
        std::lock_guard lock(m_mutex);
        m_complete = complete;
        m_failure = failure;
        // An incomplete run leaves the totals at their initial zero, which looks like a real
        // result unless isComplete() is asked.
        if (complete) {
            m_totalAssets = assets;
            m_totalLiabilities = liabilities;
            m_missingInAssets = missingInAssets;
            m_missingInLiabilities = missingInLiabilities;
        }
    }
    mirvo::NotificationCenter::defaultCenter().postNotificationOnMainThread(
        {QString::fromLatin1(QVTSummaryCalcuationOperationDidFinishNotification), this, {}}, true);
}
