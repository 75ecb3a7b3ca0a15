#include "calculations/QVTAccountSpecialBalanceCalcOpertation.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "filesystem/QVTFThreading.h"
#include "notifications/NotificationCenter.h"
#include "runloop/ThreadCalls.h"

#include <QDateTime>

#include <exception>

using namespace mirvo;

namespace {

constexpr qint32 kSmartAccountType = 5;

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
    for (const QVTLineItem *lineItem : account->orderedLineItems()) {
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
    if (!currency)
        return;
    QVTMissingExchangeRates missing;
    const Decimal total = package->totalLineItems(account->orderedLineItems(), 0, currency, &missing);
    std::lock_guard guard(m_lock);
    m_smartAccountValue = total;
    m_securitiesValue = Decimal(0);
    m_clearedValue = Decimal(0);
    m_reconciledValue = Decimal(0);
    m_missingRates.unite(missing);
}
