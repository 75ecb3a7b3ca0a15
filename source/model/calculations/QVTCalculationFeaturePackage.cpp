/*
 * Runs the background passes over an account package and holds their results for the main thread.
 * A pass queues one operation for each active source and smart account; each reports back by
 * notification, and its values replace that account's cached ones. The count of outstanding
 * operations ties this together: while it is not zero, new requests only set a flag, and when a
 * finished operation brings it to zero the checkpoint goes out and a flagged pass starts. The
 * queue is shared by the process, while caches, count and currency belong to one package.
 */
#include "calculations/QVTCalculationFeaturePackage.h"

#include "calculations/QVTAccountSpecialBalanceCalcOpertation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

#include "base/QVTFAssertionHandler.h"
#include "notifications/NotificationCenter.h"
#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"

#include <QCoreApplication>

using namespace mirvo;

namespace {

NotificationCenter &center()
{
    return NotificationCenter::defaultCenter();
}

const QString &completionName()
{
    static const QString name = QString::fromLatin1(QVTAccountSpecialBalanceCalcOpertationDidComplete);
    return name;
}

// An empty value removes the entry, so an account deleted since the last pass does not keep its
// old figure.
void store(QVTCalculationFeaturePackage::ValueCache &cache, const QString &key, const std::optional<Decimal> &value)
{
    if (value)
        cache.insert(key, *value);
    else
        cache.remove(key);
}

} // namespace

QVTCalculationFeaturePackage::QVTCalculationFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(kQVTCalculationFeatureIdentifer))
{
}

// The observer callbacks capture this object, so they must be gone before it is.
QVTCalculationFeaturePackage::~QVTCalculationFeaturePackage()
{
    // Operations still queued run to the end; their reports find no one.
    center().removeObserver(this);
}

OperationQueue &QVTCalculationFeaturePackage::operationQueue()
{
    static OperationQueue *queue = [] {
        auto *made = new OperationQueue;
        made->setName(QStringLiteral("Account special balances"));
        made->setMaxConcurrentOperationCount(kMaxConcurrentCalculations);
        // Never destroyed, but drained when the application object goes:
        // a calculation still running after it would read the model's
        // shared objects while the process tears them down. Waiting on the
        // main thread is safe, it answers the operations' calls meanwhile.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                // Cancelled first, so the wait lasts only until running operations reach their
                // next cancellation check. The queue is already built when this runs, so the call
                // simply returns it.
                operationQueue().cancelAllOperations();
                operationQueue().waitUntilAllOperationsAreFinished();
            });
        return made;
    }();
    return *queue;
}

void QVTCalculationFeaturePackage::accountsPackageDidLoad(const Notification &)
{
    if (m_wantsCalculations)
        enqueueCalcs();
}

void QVTCalculationFeaturePackage::accountsPackageDidSave(const Notification &)
{
    if (m_wantsCalculations)
        enqueueCalcs();
}

void QVTCalculationFeaturePackage::willDeleteCurrency(QVTCurrency *currency)
{
    // Only the pointer is dropped here; the next pass takes the default currency again.
    if (currency && currency == m_calculationCurrency)
        m_calculationCurrency = nullptr;
}

void QVTCalculationFeaturePackage::wantCalculations()
{
    // Views read the caches on each draw, so only the first read may start a pass.
    if (m_wantsCalculations)
        return;
    // Set before the request, because enqueueCalcs() returns at once while it is false.
    m_wantsCalculations = true;
    enqueueCalcs();
}

const QVTCalculationFeaturePackage::ValueCache &QVTCalculationFeaturePackage::accountSecuritiesValues()
{
    // The pass started here reports later, so the first caller sees the cache as it stands now.
    wantCalculations();
    return m_securitiesValues;
}

const QVTCalculationFeaturePackage::ValueCache &QVTCalculationFeaturePackage::accountClearedValues()
{
    wantCalculations();
    return m_clearedValues;
}

const QVTCalculationFeaturePackage::ValueCache &QVTCalculationFeaturePackage::accountReconciledValues()
{
    wantCalculations();
    return m_reconciledValues;
}

const QVTCalculationFeaturePackage::ValueCache &QVTCalculationFeaturePackage::accountSmartAccountValues()
{
    wantCalculations();
    return m_smartAccountValues;
}

QVTMissingExchangeRates QVTCalculationFeaturePackage::missingExchangeRatesForAccount(const QString &accountID) const
{
    return m_missingRates.value(accountID);
}

QVTCurrency *QVTCalculationFeaturePackage::resolveCalculationCurrency()
{
    // May still leave null when the document has no default currency; enqueueCalcs() then keeps
    // the request.
    if (!m_calculationCurrency && accountsPackage())
        m_calculationCurrency = accountsPackage()->defaultCurrencyCreate(false);
    return m_calculationCurrency;
}

QVTCurrency *QVTCalculationFeaturePackage::calculationCurrency()
{
    if (m_calculationCurrency)
        return m_calculationCurrency;
    // Asks for a pass only when this call found the currency, and nothing starts until a cache has
    // been read.
    if (resolveCalculationCurrency())
        enqueueCalcs();
    return m_calculationCurrency;
}

void QVTCalculationFeaturePackage::setCalculationCurrency(QVTCurrency *currency)
{
    // Setting the same currency again must not cost a new pass.
    if (currency == m_calculationCurrency)
        return;
    m_calculationCurrency = currency;
    // Operations already running hold the old currency's ID, so a change during a pass needs
    // another one after it.
    enqueueCalcs();
}

void QVTCalculationFeaturePackage::enqueueCalcs()
{
    if (!m_wantsCalculations)
        return;
    // The currency is resolved without asking for a pass of its own: this
    // is the pass.
    if (m_outstanding != 0 || !resolveCalculationCurrency() || !accountsPackage()) {
        // With 3 operations outstanding, two saves set this flag twice but lead to one further
        // pass. When the currency or package is lacking, a later request tries again.
        m_calcsNeedEnqueuing = true;
        return;
    }
    // Cleared before the operations start, so a request made during this pass is remembered
    // afresh.
    m_calcsNeedEnqueuing = false;
    ++m_passCount;
    QVTAccountsPackage *package = accountsPackage();
    for (QVTPrimaryAccount *account : package->orderedActiveSourceAccounts())
        startSecuritiesCalcForAccount(account);
    for (QVTSmartAccount *account : package->orderedActiveSmartAccounts())
        startSecuritiesCalcForAccount(account);
}

void QVTCalculationFeaturePackage::startSecuritiesCalcForAccount(QVTPrimaryAccount *account)
{
    QVTFAssert(m_calculationCurrency, QStringLiteral("We should not call this method with a nil currency"));
    if (!m_calculationCurrency || !account)
        return;
    auto operation = std::make_shared<QVTAccountSpecialBalanceCalcOpertation>(account, m_calculationCurrency);
    const QVTAccountSpecialBalanceCalcOpertation *observed = operation.get();
    // Bound to this one operation, since the shared queue also runs those of other packages. The
    // pointer stays valid in the callback because the operation's thread waits for delivery.
    center().addObserver(this, completionName(), observed, [this](const Notification &notification) {
        accountSecuritiesValueOpertationDidComplete(
            *static_cast<const QVTAccountSpecialBalanceCalcOpertation *>(notification.object));
    });
    if (!operationQueue().addOperation(operation)) {
        // A refused operation never reports, so its observer goes and it is not counted; otherwise
        // the pass could not end.
        center().removeObserver(this, completionName(), observed);
        return;
    }
    // Reports are delivered on the main thread, which is still in this method, so none can arrive
    // before it is counted.
    ++m_outstanding;
}

void QVTCalculationFeaturePackage::sendCheckpointNotification()
{
    if (QVTAccountsPackage *package = accountsPackage())
        center().postNotificationName(QString::fromLatin1(kQVTAccountCalculationsDidCheckpointNotification), package);
}

void QVTCalculationFeaturePackage::accountSecuritiesValueOpertationDidComplete(
    const QVTAccountSpecialBalanceCalcOpertation &operation)
{
    // Matched by address, which a later operation may reuse; a leftover observer would then handle
    // that report as well.
    center().removeObserver(this, completionName(), &operation);
    if (operation.isCancelled()) {
        // What it found may be partial: the figures of the last pass stand.
        if (m_outstanding > 0)
            --m_outstanding;
        return;
    }
    const QString &key = operation.accountID();
    store(m_securitiesValues, key, operation.securitiesValue());
    store(m_clearedValues, key, operation.clearedValue());
    store(m_reconciledValues, key, operation.reconciledValue());
    store(m_smartAccountValues, key, operation.smartAccountValue());
    const QVTMissingExchangeRates missing = operation.missingExchangeRates();
    // Only accounts with gaps have an entry; a lookup for the others gives an empty set.
    if (missing.isEmpty())
        m_missingRates.remove(key);
    else
        m_missingRates.insert(key, missing);

    if (m_outstanding > 0)
        --m_outstanding;
    if (m_outstanding == 0) {
        // Sent before the next pass, so listeners read the figures just completed. The count is
        // already zero, so a listener may request a pass and have it start at once, which clears
        // the flag tested below.
        sendCheckpointNotification();
        if (m_calcsNeedEnqueuing)
            enqueueCalcs();
    }
}

QVTCalculationFeaturePackage *qvtCalculationPackage(const QVTAccountsPackage *package)
{
    // Also null when the package's calculation feature is of another type.
    return package ? dynamic_cast<QVTCalculationFeaturePackage *>(package->calculationPackage()) : nullptr;
}

void qvtCalculationCurrencyFollowsDisplayCurrency(QVTAccountsPackage *package, QVTCurrency *currency)
{
    // The caches, the count and the operations' constructor belong to the main thread, so a call
    // from a background package's thread is ignored. A null currency leaves the current one in
    // place.
    if (!currency || !isMainThread())
        return;
    if (QVTCalculationFeaturePackage *calculations = qvtCalculationPackage(package))
        calculations->setCalculationCurrency(currency);
}
