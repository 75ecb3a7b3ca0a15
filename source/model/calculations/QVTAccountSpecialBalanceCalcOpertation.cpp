#include "calculations/QVTAccountSpecialBalanceCalcOpertation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "filesystem/QVTFThreading.h"
#include "notifications/NotificationCenter.h"
#include "runloop/ThreadCalls.h"
#include "predicate/KeyValueCoding.h"
#include "store/ManagedObjectContext.h"

#include <QDateTime>

#include <exception>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace mirvo;

namespace {

constexpr qint32 kSmartAccountType = 5;

// The queue's threads do nothing but these calculations. Below the main
// thread's priority, a pass that keeps every core busy still lets the
// window's event loop turn at once when it wakes (Linux nice values are
// per thread).
void yieldToTheMainThread()
{
    static thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
}

// The sums below add amounts of two decimal places, exactly, so they do
// not depend on the order of the line items: the register order (and the
// transactions the smart account's own list loads to sort by) is left out.

// The account's line items that count for the cleared and reconciled sums:
// cleared ones and those on a statement. The rest would add nothing. Empty
// with *stopped set when the operation was cancelled during the fetch.
QList<QVTLineItem *> clearedLineItems(QVTPrimaryAccount *account, const Operation &operation, bool *stopped)
{
    static const Predicate clearedOrReconciled =
        Predicate::parse(QStringLiteral("account == $ACCOUNT AND (cleared == YES OR statement != nil)"));
    FetchRequest request(QStringLiteral("LineItem"),
                         clearedOrReconciled.withSubstitutionVariables(
                             {{QStringLiteral("ACCOUNT"), QVariant::fromValue(ObjectReference(account))}}));
    request.shouldCancel = [&operation] { return operation.isCancelled(); };
    Error error;
    const QList<ManagedObject *> found = account->managedObjectContext()->executeFetchRequest(request, &error);
    *stopped = operation.isCancelled();
    if (error && !*stopped)
        qCWarning(qvtfLogCategory) << "cleared line items fetch error" << error.localizedDescription();
    QList<QVTLineItem *> lineItems;
    if (*stopped)
        return lineItems;
    lineItems.reserve(found.size());
    for (ManagedObject *object : found)
        if (auto *lineItem = dynamic_cast<QVTLineItem *>(object))
            lineItems.append(lineItem);
    return lineItems;
}

} // namespace

QVTAccountSpecialBalanceCalcOpertation::QVTAccountSpecialBalanceCalcOpertation(QVTPrimaryAccount *account,
                                                                               QVTCurrency *currency)
    : m_accountsPackage(account && account->accountsPackage() ? account->accountsPackage()->shared_from_this() : nullptr)
    , m_accountID(account ? account->uniqueID() : QString())
    , m_currencyID(currency ? currency->uniqueID() : QString())
{
    QVTFAssert(isMainThread(), QStringLiteral("Are we getting called on a different thread"));
    setName(QStringLiteral("Special balances of %1").arg(m_accountID));
}

QVTAccountSpecialBalanceCalcOpertation::~QVTAccountSpecialBalanceCalcOpertation()
{
    // The queue lets go of the operation on its worker; the package must
    // still die on the main thread.
    qvtfReleaseOnMainThread(std::move(m_accountsPackage));
}

QVTAccountSpecialBalanceCalcOpertation::OptionalDecimal QVTAccountSpecialBalanceCalcOpertation::securitiesValue() const
{
    std::lock_guard guard(m_lock);
    return m_securitiesValue;
}

QVTAccountSpecialBalanceCalcOpertation::OptionalDecimal QVTAccountSpecialBalanceCalcOpertation::clearedValue() const
{
    std::lock_guard guard(m_lock);
    return m_clearedValue;
}

QVTAccountSpecialBalanceCalcOpertation::OptionalDecimal QVTAccountSpecialBalanceCalcOpertation::reconciledValue() const
{
    std::lock_guard guard(m_lock);
    return m_reconciledValue;
}

QVTAccountSpecialBalanceCalcOpertation::OptionalDecimal QVTAccountSpecialBalanceCalcOpertation::smartAccountValue() const
{
    std::lock_guard guard(m_lock);
    return m_smartAccountValue;
}

QVTMissingExchangeRates QVTAccountSpecialBalanceCalcOpertation::missingExchangeRates() const
{
    std::lock_guard guard(m_lock);
    return m_missingRates;
}

void QVTAccountSpecialBalanceCalcOpertation::main()
{
    if (!m_accountsPackage || m_accountID.isEmpty())
        return;
    yieldToTheMainThread();
    std::exception_ptr foreign;
    try {
        calculate();
    } catch (const std::exception &exception) {
        qCWarning(qvtfLogCategory).noquote()
            << QStringLiteral("QVTAccountSpecialBalanceCalcOpertation threw caught exception: %1")
                   .arg(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        foreign = std::current_exception();
    }
    // The feature package reads the results while this thread waits, so
    // they are taken before the operation can be released. A cancelled
    // operation reports too, so the package knows it is done, but the
    // package takes nothing from it: its values may be partial.
    NotificationCenter::defaultCenter().postNotificationOnMainThread(
        Notification{QString::fromLatin1(QVTAccountSpecialBalanceCalcOpertationDidComplete), this, {}}, true);
    if (foreign)
        std::rethrow_exception(foreign);
}

void QVTAccountSpecialBalanceCalcOpertation::calculate()
{
    // A package of the operation's own: its context reads the store on this
    // thread and never touches the main context.
    const std::shared_ptr<QVTAccountsPackage> background = m_accountsPackage->makeBackgroundAccountsPackage();
    if (!background)
        return;
    QVTPrimaryAccount *account = background->primaryAccountForId(m_accountID);
    if (!account)
        return; // deleted meanwhile: the values stay empty and the caches drop the entries
    if (account->accountRole() == 1)
        calculateSourceAccount(account);
    else if (account->accountType() == kSmartAccountType)
        calculateSmartAccount(account, background.get());
}

// Each step looks at the cancellation before it starts, and the values are
// set together at the end, so a cancelled operation keeps none of its own.
void QVTAccountSpecialBalanceCalcOpertation::calculateSourceAccount(QVTPrimaryAccount *account)
{
    if (!account->currency() || isCancelled())
        return;
    QVTMissingExchangeRates missing;
    const Decimal securities = account->supportsSecurityLineItems()
                                   ? account->securitiesValueOnDate(QDateTime::currentDateTimeUtc(), account->currency(),
                                                                    &missing)
                                   : Decimal(0);
    if (isCancelled())
        return;
    bool stopped = false;
    const QList<QVTLineItem *> lineItems = clearedLineItems(account, *this, &stopped);
    if (stopped)
        return;
    Decimal cleared(0);
    Decimal reconciled(0);
    for (const QVTLineItem *lineItem : lineItems) {
        const qint32 state = lineItem->reconciledState();
        if (state == 0)
            continue;
        const Decimal amount = lineItem->accountAmount();
        if (amount.isNaN())
            continue;
        cleared = QVTCurrency::add(cleared, amount).value_or(cleared);
        if (state == 2)
            reconciled = QVTCurrency::add(reconciled, amount).value_or(reconciled);
    }
    if (isCancelled())
        return;
    std::lock_guard guard(m_lock);
    m_securitiesValue = securities;
    m_missingRates.unite(missing);
    m_clearedValue = cleared;
    m_reconciledValue = reconciled;
    m_smartAccountValue = Decimal(0);
}

void QVTAccountSpecialBalanceCalcOpertation::calculateSmartAccount(QVTPrimaryAccount *account, QVTAccountsPackage *package)
{
    QVTCurrency *currency = package->currencyForId(m_currencyID);
    auto *smart = dynamic_cast<QVTSmartAccount *>(account);
    if (!currency || !smart || isCancelled())
        return;
    // Reading every source line item is most of a pass: it stops within a
    // few thousand rows of a cancel.
    Error error;
    const QList<QVTLineItem *> lineItems = smart->unorderedLineItems([this] { return isCancelled(); }, &error);
    if (isCancelled())
        return;
    QVTMissingExchangeRates missing;
    const Decimal total = package->totalLineItems(lineItems, 0, currency, &missing);
    if (isCancelled())
        return;
    std::lock_guard guard(m_lock);
    m_smartAccountValue = total;
    m_securitiesValue = Decimal(0);
    m_clearedValue = Decimal(0);
    m_reconciledValue = Decimal(0);
    m_missingRates.unite(missing);
}
