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
// cleared ones and those on a statement. The rest would add nothing.
QList<QVTLineItem *> clearedLineItems(QVTPrimaryAccount *account)
{
    static const Predicate clearedOrReconciled =
        Predicate::parse(QStringLiteral("account == $ACCOUNT AND (cleared == YES OR statement != nil)"));
    FetchRequest request(QStringLiteral("LineItem"),
                         clearedOrReconciled.withSubstitutionVariables(
                             {{QStringLiteral("ACCOUNT"), QVariant::fromValue(ObjectReference(account))}}));
    Error error;
    const QList<ManagedObject *> found = account->managedObjectContext()->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "cleared line items fetch error" << error.localizedDescription();
    QList<QVTLineItem *> lineItems;
    lineItems.reserve(found.size());
    for (ManagedObject *object : found)
        if (auto *lineItem = dynamic_cast<QVTLineItem *>(object))
            lineItems.append(lineItem);
    return lineItems;
}

// What the smart account gathers - line items of the source accounts that
// take part, matching its search with the date variables filled in - in
// no particular order.
QList<QVTLineItem *> smartAccountLineItems(QVTSmartAccount *smart, QVTAccountsPackage *package)
{
    ManagedObjectContext *context = smart->managedObjectContext();
    QVariantMap variables;
    for (const char *name : {"MONTH_TO_DATE", "LAST_MONTH", "LAST_4_WEEKS", "LAST_2_WEEKS", "LAST_1_WEEK"})
        variables.insert(QString::fromLatin1(name), QVTSmartAccount::dateForSmartAccountDateVariable(QString::fromLatin1(name)));
    const Predicate search = smart->lineItemPredicate().withSubstitutionVariables(variables);
    QSet<const ManagedObject *> taking;
    for (QVTPrimaryAccount *account :
         QVTPrimaryAccount::orderedSourceAccountsLimitToActive(!package->smartAccountUseHiddenAccounts(), context))
        if (account->accountRole() == 1)
            taking.insert(account);
    QVariantList others;
    Error fetchError;
    for (ManagedObject *object : context->executeFetchRequest(FetchRequest(QStringLiteral("Account")), &fetchError))
        if (!taking.contains(object))
            others.append(ObjectReference::toVariant(static_cast<QVTAccount *>(object)));
    QList<Predicate> parts{Predicate::parse(QStringLiteral("account != nil AND NOT (account IN %@)"), {QVariant(others)})};
    if (!search.isNull())
        parts.append(search);
    Error error;
    const QList<ManagedObject *> found =
        context->executeFetchRequest(FetchRequest(QStringLiteral("LineItem"), Predicate::andPredicate(parts)), &error);
    if (error)
        qCWarning(qvtfLogCategory) << "smart account line items fetch error" << error.localizedDescription();
    QList<QVTLineItem *> lineItems;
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
    // they are taken before the operation can be released.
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

void QVTAccountSpecialBalanceCalcOpertation::calculateSourceAccount(QVTPrimaryAccount *account)
{
    if (!account->currency())
        return;
    {
        QVTMissingExchangeRates missing;
        const Decimal securities = account->supportsSecurityLineItems()
                                       ? account->securitiesValueOnDate(QDateTime::currentDateTimeUtc(),
                                                                        account->currency(), &missing)
                                       : Decimal(0);
        std::lock_guard guard(m_lock);
        m_securitiesValue = securities;
        m_missingRates.unite(missing);
    }
    Decimal cleared(0);
    Decimal reconciled(0);
    for (const QVTLineItem *lineItem : clearedLineItems(account)) {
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
    std::lock_guard guard(m_lock);
    m_clearedValue = cleared;
    m_reconciledValue = reconciled;
    m_smartAccountValue = Decimal(0);
}

void QVTAccountSpecialBalanceCalcOpertation::calculateSmartAccount(QVTPrimaryAccount *account, QVTAccountsPackage *package)
{
    QVTCurrency *currency = package->currencyForId(m_currencyID);
    auto *smart = dynamic_cast<QVTSmartAccount *>(account);
    if (!currency || !smart)
        return;
    QVTMissingExchangeRates missing;
    const Decimal total = package->totalLineItems(smartAccountLineItems(smart, package), 0, currency, &missing);
    std::lock_guard guard(m_lock);
    m_smartAccountValue = total;
    m_securitiesValue = Decimal(0);
    m_clearedValue = Decimal(0);
    m_reconciledValue = Decimal(0);
    m_missingRates.unite(missing);
}
