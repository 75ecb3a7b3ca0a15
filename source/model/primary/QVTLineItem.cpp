/*
 * Keeps one leg of a transaction consistent: its transaction amount, exchange rate and account
 * amount, together with the security fields that feed the account amount. Just the first two are
 * stored; the account amount is derived at each read. Changes to amounts pass through the
 * three-value setTransactionAmount, which lets validateTransactionAmount complete and check the
 * triple, writes it, then has the transaction rebalance and the account recalculate. The security
 * setters write their field first and then re-derive the amounts if the new state locks them.
 * bookPlainLeg writes directly and skips this path.
 */
#include "primary/QVTLineItem.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountTraits.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTDerivedKeys.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTStatement.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "primary/QVTUniqueBankID.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "store/EntityKeys.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectCast.h"

#include <QCoreApplication>
#include <QThread>

using namespace mirvo;

namespace {

using OptionalDecimal = QVTLineItem::OptionalDecimal;

// Every currency rounds alike (2 places, plain rounding), so the account's
// and the transaction's rounding are the same operation.
Decimal rounded(const Decimal &value)
{
    return QVTCurrency::round(value).value_or(value);
}

// Multiplies first and rounds once at the end: 19.99 at 1.1 is 21.989 and becomes 21.99. A product
// without a result counts as 0.
Decimal roundedProduct(const Decimal &a, const Decimal &b)
{
    return rounded(QVTCurrency::multiply(a, b).value_or(Decimal(0)));
}

// Full precision; nullopt for a division by zero (or a result out of range).
OptionalDecimal exactQuotient(const Decimal &a, const Decimal &b)
{
    if (b.isZero())
        return std::nullopt;
    // The status is inspected because a result can be out of range without being not-a-number. A
    // quotient that merely has no finite decimal form, such as 1/3, is accepted.
    DecimalStatus status = DecimalStatus::Ok;
    const Decimal q = a.divide(b, DecimalBehavior::defaultBehavior(), &status);
    if (q.isNaN() || status == DecimalStatus::Overflow || status == DecimalStatus::DivideByZero)
        return std::nullopt;
    return q;
}

int sign(const Decimal &value)
{
    return value.isZero() ? 0 : (value.isNegative() ? -1 : 1);
}

// Returns false so that a rule can report and fail in one return statement; a null error pointer
// just drops the code.
bool refuse(Error *error, int code)
{
    if (error)
        *error = qvtMakeInternalError(code);
    return false;
}

QString describe(const OptionalDecimal &value)
{
    return value ? value->toString() : QStringLiteral("(null)");
}

QString accountTypeDisplayName(const QVTAccount *account)
{
    const auto *primary = dynamic_cast<const QVTPrimaryAccount *>(account);
    return primary ? primary->accountTypeDisplayName() : QString();
}

// The keys read for every line item of a recalculation, looked up once per
// entity rather than by name each time.
struct LineItemKeys
{
    explicit LineItemKeys(const EntityDescription *e = nullptr)
        : amount(keyNamed(e, QStringLiteral("amount")))
        , exchangeRate(keyNamed(e, QStringLiteral("exchangeRate")))
        , security(keyNamed(e, QStringLiteral("security")))
        , shares(keyNamed(e, QStringLiteral("shares")))
        , price(keyNamed(e, QStringLiteral("price")))
        , commission(keyNamed(e, QStringLiteral("commission")))
        , income(keyNamed(e, QStringLiteral("securityIncome")))
        , runBalance(keyNamed(e, QStringLiteral("runBalance")))
        , transaction(keyNamed(e, QStringLiteral("transaction")))
        , account(keyNamed(e, QStringLiteral("account")))
        , distribution(keyNamed(e, QStringLiteral("securityDistribution")))
        , cleared(keyNamed(e, QStringLiteral("cleared")))
        , intraDaySortIndex(keyNamed(e, QStringLiteral("intraDaySortIndex")))
        , securityValues(e, {shares, price, commission, income})
    {
    }

    // The pointers must stay declared above securityValues: members are initialised in declaration
    // order, and the set is built from four of them.
    const PropertyDescription *amount, *exchangeRate, *security, *shares, *price, *commission, *income, *runBalance,
        *transaction, *account, *distribution, *cleared, *intraDaySortIndex;
    AttributeSet securityValues;
};

const LineItemKeys &keysOf(const QVTLineItem *lineItem)
{
    return entityKeys<LineItemKeys>(lineItem->entity());
}

// A cheap look at the stored columns that lets plain legs skip the security arithmetic. The
// distribution is not part of the test, so callers that care about it must read it separately.
bool hasStoredSecurityFields(const QVTLineItem *lineItem)
{
    const LineItemKeys &k = keysOf(lineItem);
    return lineItem->hasAnyValue(k.securityValues) || lineItem->toOne(k.security);
}

} // namespace

QVTTransaction *QVTLineItem::transaction() const
{
    return objectCast<QVTTransaction>(toOne(keysOf(this).transaction));
}

QVTAccount *QVTLineItem::account() const
{
    return objectCast<QVTAccount>(toOne(keysOf(this).account));
}

QVTStatement *QVTLineItem::statement() const
{
    return dynamic_cast<QVTStatement *>(toOne(QStringLiteral("statement")));
}

QVTSecurity *QVTLineItem::security() const
{
    return objectCast<QVTSecurity>(toOne(keysOf(this).security));
}

QVTLineItem::OptionalDecimal QVTLineItem::exchangeRate() const
{
    // Empty when no rate is stored; the amount calculations then read it as 1.
    return decimalValue(keysOf(this).exchangeRate);
}

Decimal QVTLineItem::transactionAmount() const
{
    return decimalValue(keysOf(this).amount).value_or(Decimal(0));
}

QVTCurrency *QVTLineItem::transactionCurrency() const
{
    const QVTTransaction *t = transaction();
    return t ? t->currency() : nullptr;
}

QVTCurrency *QVTLineItem::accountCurrency() const
{
    // A leg without an account, or whose account has no currency, falls back to the transaction's
    // currency. It then compares as a same-currency leg, and its rate is 1.
    if (QVTCurrency *currency = qvtAccountCurrencyOf(account()))
        return currency;
    return transactionCurrency();
}

// ---- securities -------------------------------------------------------------

QVTLineItem::OptionalDecimal QVTLineItem::securityCommission() const
{
    // Commission and income exclude each other: under an income type the commission is hidden, and
    // without one the income is. The stored column keeps its value in either case.
    const QVTTransaction *t = transaction();
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    if (type && type->securityIncomeType() != 0)
        return std::nullopt;
    return decimalValue(QStringLiteral("commission"));
}

QVTLineItem::OptionalDecimal QVTLineItem::securityIncome() const
{
    const QVTTransaction *t = transaction();
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    if (!type || type->securityIncomeType() == 0)
        return std::nullopt;
    return decimalValue(QStringLiteral("securityIncome"));
}

// The cash effect of the trade as the account sees it, so shares bought count as money leaving.
// With 10 shares at 25.00 and a commission of -5.00 the result is -250.00 - 5.00 = -255.00. The
// commission is added with its own sign, and it counts even when shares or price are missing.
Decimal QVTLineItem::securityAmount() const
{
    // Most line items hold no security at all: nothing to add up.
    if (!hasStoredSecurityFields(this))
        return Decimal(0);
    const QVTTransaction *t = transaction();
    // Types without a cash value yield 0 whatever shares and price are stored, so the commission
    // is left out for them as well.
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    if (type && type->noSecurityCashValue())
        return Decimal(0);
    Decimal amount(0);
    const OptionalDecimal shares = securityShares();
    const OptionalDecimal price = securityPricePerShare();
    if (shares && price)
        amount = roundedProduct(*shares, *price).negated();
    if (const OptionalDecimal commission = securityCommission())
        amount = rounded(QVTCurrency::add(amount, *commission).value_or(amount));
    return amount;
}

Decimal QVTLineItem::securityNetAmountAfterIncome() const
{
    if (!hasStoredSecurityFields(this))
        return Decimal(0);
    // Under an income type with no shares, an income of 12.50 gives 0 + 12.50 = 12.50.
    const Decimal amount = securityAmount();
    if (const OptionalDecimal income = securityIncome())
        return rounded(QVTCurrency::add(amount, *income).value_or(amount));
    return amount;
}

// Shares without a price, or a price without shares, do not count unless a security is linked,
// because their amount is 0.
bool QVTLineItem::hasSecurityData() const
{
    if (security())
        return true;
    if (!securityAmount().isZero())
        return true;
    const OptionalDecimal income = securityIncome();
    return income && !income->isZero();
}

// Reads 0 unless the account holds securities, the type requires one and the leg has security
// data, whatever is stored. Once those hold, a stored 0 reads as 1, so the default is the
// distribution that ties the account amount to the security amount.
qint32 QVTLineItem::securityDistribution() const
{
    const QVTTransaction *t = transaction();
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    if (!qvtAccountHoldsSecurities(account()) || !type || !type->securityRequired() || !hasSecurityData())
        return 0;
    const qint32 stored = qint32(integerValue(QStringLiteral("securityDistribution")).value_or(0));
    return stored == 0 ? 1 : stored;
}

bool QVTLineItem::accountAmountLockedToZero() const
{
    if (!hasStoredSecurityFields(this))
        return false;
    // Distributions 2 and 3 pin the account amount to 0 and distribution 1 pins it to the security
    // net amount. Other values leave it free.
    const qint32 distribution = securityDistribution();
    return hasSecurityData() && (distribution == 2 || distribution == 3);
}

bool QVTLineItem::accountAmountLockedToSecuriyAmount() const
{
    if (!hasStoredSecurityFields(this))
        return false;
    return hasSecurityData() && securityDistribution() == 1;
}

bool QVTLineItem::canVaryAccountAmount() const
{
    return !accountAmountLockedToZero() && !accountAmountLockedToSecuriyAmount();
}

bool QVTLineItem::canVaryExchangeRate() const
{
    // Currencies are compared as objects, not by code. An account without a currency cannot vary
    // the rate, so validateExchangeRate holds such a leg to exactly 1.
    QVTCurrency *currency = qvtAccountCurrencyOf(account());
    return currency && currency != transactionCurrency();
}

bool QVTLineItem::canVaryTransactionAmount() const
{
    return canVaryAccountAmount() || canVaryExchangeRate();
}

bool QVTLineItem::canVarySecurityAmount() const
{
    const QVTTransaction *t = transaction();
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    if (!qvtAccountHoldsSecurities(account()) || !type || !type->securityRequired())
        return false;
    // One leg at most carries the security data of a transaction: if a sibling already has some,
    // this leg may not take any.
    for (QVTLineItem *sibling : orderedSiblingLineItems()) {
        if (sibling->hasSecurityData())
            return false;
    }
    return true;
}

// Missing values read as amount 0 and rate 1. An amount of 100 at 0.9137 gives 91.37; at rate 1
// the multiplication is skipped and just the rounding remains.
Decimal QVTLineItem::plainAccountAmount(const OptionalDecimal &amount, const OptionalDecimal &exchangeRate)
{
    const Decimal value = amount.value_or(Decimal(0));
    const Decimal rate = exchangeRate.value_or(Decimal(1));
    return rate == Decimal(1) ? QVTCurrency::round(value).value_or(value) : roundedProduct(value, rate);
}

// The locks are tested before the conversion because they override it. In the free case the net
// security amount is added after the conversion, so it is already in the account's currency: 100
// at 0.5 with a net of -20 gives 50 - 20 = 30.
Decimal QVTLineItem::accountAmount() const
{
    const LineItemKeys &k = keysOf(this);
    if (!hasStoredSecurityFields(this))
        return plainAccountAmount(decimalValue(k.amount), decimalValue(k.exchangeRate));
    const Decimal rate = decimalValue(k.exchangeRate).value_or(Decimal(1));
    const Decimal net = securityNetAmountAfterIncome();
    if (accountAmountLockedToZero())
        return Decimal(0);
    if (accountAmountLockedToSecuriyAmount())
        return net;
    const Decimal converted = roundedProduct(transactionAmount(), rate);
    return rounded(QVTCurrency::add(converted, net).value_or(converted));
}

// Offers just the account amount and lets the other two values follow. With a net of -255 in a
// same-currency account, the account amount is -255 and the transaction amount becomes -255 -
// (-255) = 0, as the security part is kept out of it. A free leg keeps its stored amount, and
// accountAmount picks up the new net at its next read.
void QVTLineItem::updateForSecurityAmount()
{
    if (!canVaryAccountAmount())
        setTransactionAmount(std::nullopt, std::nullopt,
                             accountAmountLockedToZero() ? Decimal(0) : securityNetAmountAfterIncome());
    markAsModified();
}

void QVTLineItem::setSecurity(QVTSecurity *security)
{
    // The field has to be written before the update, because the locks and the net amount are
    // worked out from the stored fields. The setters below follow the same order.
    setToOne(QStringLiteral("security"), security);
    updateForSecurityAmount();
}

void QVTLineItem::setSecurityShares(const OptionalDecimal &shares)
{
    setDecimalValue(QStringLiteral("shares"), shares);
    updateForSecurityAmount();
}

void QVTLineItem::setSecurityPricePerShare(const OptionalDecimal &price)
{
    setDecimalValue(QStringLiteral("price"), price);
    updateForSecurityAmount();
}

void QVTLineItem::setSecurityCommission(const OptionalDecimal &commission)
{
    setDecimalValue(QStringLiteral("commission"), commission);
    updateForSecurityAmount();
}

void QVTLineItem::setSecurityIncome(const OptionalDecimal &income)
{
    setDecimalValue(QStringLiteral("securityIncome"), income);
    updateForSecurityAmount();
}

void QVTLineItem::setSecurityDistribution(qint32 distribution)
{
    // The value is narrowed to 16 bits on the way to the store, so a caller must stay within that
    // range.
    setIntegerValue(QStringLiteral("securityDistribution"), qint16(distribution));
    updateForSecurityAmount();
}

void QVTLineItem::clearSecurityFields()
{
    // Each setter below marks the transaction as modified, so a leg with nothing to clear leaves
    // early and the transaction stays untouched. The distribution is tested on its own because
    // hasStoredSecurityFields does not look at it.
    if (!integerValue(keysOf(this).distribution).value_or(0) && !hasStoredSecurityFields(this))
        return;
    setSecurityDistribution(0);
    setSecurity(nullptr);
    setSecurityPricePerShare(std::nullopt);
    setSecurityShares(std::nullopt);
    setSecurityCommission(std::nullopt);
}

// ---- validation ---------------------------------------------------------------

bool QVTLineItem::validateExchangeRate(OptionalDecimal *rate, Error *error) const
{
    // A null pointer and an empty value both count as a missing rate, which is refused in either
    // branch. Between different currencies a positive rate will do; within one currency it must be
    // exactly 1.
    const OptionalDecimal value = rate ? *rate : std::nullopt;
    if (canVaryExchangeRate())
        return value && *value > Decimal(0) ? true : refuse(error, QVTInternalErrorExchangeRateNotPositive);
    return value && *value == Decimal(1) ? true : refuse(error, QVTInternalErrorExchangeRateNotOne);
}

// No security is acceptable on every leg. Otherwise the account is checked first, then the
// transaction type, then the currency, and the error names the first of these that fails.
bool QVTLineItem::validateSecurity(QVTSecurity *candidate, Error *error) const
{
    if (!candidate)
        return true;
    const QVTAccount *a = account();
    if (!qvtAccountHoldsSecurities(a)) {
        if (error)
            *error = qvtMakeErrorSecurityAccountMismatch(candidate, a, accountTypeDisplayName(a));
        return false;
    }
    const QVTTransaction *t = transaction();
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    if (!type || !type->securityRequired()) {
        if (error)
            *error = qvtMakeErrorSecurityTransactionTypeMismatch(candidate, type);
        return false;
    }
    QVTCurrency *currency = qvtAccountCurrencyOf(a);
    if (candidate->toOne(QStringLiteral("currency")) != currency) {
        if (error)
            *error = qvtMakeErrorSecurityCurrencyMismatch(candidate, currency);
        return false;
    }
    return true;
}

namespace {

bool securityFieldRule(const QVTLineItem *lineItem, const OptionalDecimal *value, int code, Error *error)
{
    // An absent or zero figure passes under any type, so a field can be emptied after the type has
    // changed.
    if (!value || !*value || (*value)->isZero())
        return true;
    const QVTTransaction *t = lineItem->transaction();
    const QVTTransactionType *type = t ? t->transactionType() : nullptr;
    return type && type->securityRequired() ? true : refuse(error, code);
}

} // namespace

bool QVTLineItem::validateSecurityPricePerShare(OptionalDecimal *price, Error *error) const
{
    return securityFieldRule(this, price, QVTInternalErrorPricePerShare, error);
}

bool QVTLineItem::validateSecurityShares(OptionalDecimal *shares, Error *error) const
{
    return securityFieldRule(this, shares, QVTInternalErrorShares, error);
}

bool QVTLineItem::validateSecurityCommission(OptionalDecimal *commission, Error *error) const
{
    return securityFieldRule(this, commission, QVTInternalErrorCommission, error);
}

bool QVTLineItem::signRule(const Decimal &transactionAmount, const Decimal &accountAmount, const Decimal &net) const
{
    // The security part is taken out of the account amount before the signs are compared, since it
    // has no counterpart in the transaction amount. With a net of -255, an account amount of -205
    // leaves +50, which agrees with a transaction amount of 50 although the account amount itself
    // is negative.
    const Decimal withoutSecurity = rounded(QVTCurrency::subtract(accountAmount, net).value_or(accountAmount));
    return sign(withoutSecurity) == sign(transactionAmount);
}

// Checks two given amounts against each other and completes nothing: both must be present, and the
// rate plays no part.
bool QVTLineItem::validateTransactionAmount(OptionalDecimal *transactionAmount, OptionalDecimal *accountAmount,
                                            Error *error) const
{
    if (!accountAmount || !*accountAmount)
        return refuse(error, QVTInternalErrorAccountAmountMissing);
    if (!transactionAmount || !*transactionAmount)
        return refuse(error, QVTInternalErrorTransactionAmountMissing);
    return signRule(**transactionAmount, **accountAmount, securityNetAmountAfterIncome())
               ? true
               : refuse(error, QVTInternalErrorAmountSigns);
}

// Completes and checks the triple of transaction amount, rate and account amount. A null pointer
// or an empty value means "not offered". It works on copies and fills the callers' places at the
// very end, so a refusal leaves them as they were. Nothing is stored here; that is left to
// setTransactionAmount.
bool QVTLineItem::validateTransactionAmount(OptionalDecimal *transactionPlace, OptionalDecimal *ratePlace,
                                            OptionalDecimal *accountPlace, Error *error) const
{
    OptionalDecimal t = transactionPlace ? *transactionPlace : std::nullopt;
    OptionalDecimal r = ratePlace ? *ratePlace : std::nullopt;
    OptionalDecimal a = accountPlace ? *accountPlace : std::nullopt;
    // Noted before step 1 can fill in a locked amount, so that step 4 can tell the caller's own
    // figure from a derived one.
    const bool accountOffered = a.has_value();
    const bool lockedToZero = accountAmountLockedToZero();
    const bool canVaryAccount = canVaryAccountAmount();
    const bool canVaryRate = canVaryExchangeRate();
    Decimal net = securityNetAmountAfterIncome();

    // 1. A locked account amount needs no offer.
    if (!a && !canVaryAccount)
        a = lockedToZero ? Decimal(0) : net;
    // 2.
    if (t)
        t = rounded(*t);
    // Rounding comes before the comparisons below, which test for exact equality at two places.
    if (a)
        a = rounded(*a);
    net = rounded(net);
    // 3.
    if (r && !validateExchangeRate(&r, error))
        return false;
    // An accepted rate is positive, so it cannot turn a sign around. Amounts with opposite signs
    // are refused before a rate is sought for them.
    if (t && a && !signRule(*t, *a, net))
        return refuse(error, QVTInternalErrorAmountSigns);

    const Decimal storedRate = exchangeRate().value_or(Decimal(1));
    // These two lambdas undo each other apart from rounding: one takes the security net out of an
    // account amount, the other converts a transaction amount and puts the net back.
    auto minusNet = [&](const Decimal &value) { return rounded(QVTCurrency::subtract(value, net).value_or(value)); };
    auto converted = [&](const Decimal &amount, const Decimal &rate) {
        const Decimal product = roundedProduct(amount, rate);
        return rounded(QVTCurrency::add(product, net).value_or(product));
    };
    // 4. Complete what is missing.
    if (t) {
        if (!r) {
            // Both amounts give the rate as their ratio: for a leg without security, 100 against
            // 91.37 makes 0.9137. A missing or zero account amount says nothing about a rate, so
            // the stored one is kept.
            if (a && !a->isZero()) {
                // A zero transaction amount against a non-zero account amount
                // has no rate at all.
                r = exactQuotient(*a, *t);
                if (!r)
                    return refuse(error, QVTInternalErrorAccountAmountInconsistent);
            } else {
                r = storedRate;
            }
            // A derived rate has to pass the same rule as an offered one: between accounts of one
            // currency, 100 against 91.37 fails here because the rate is not 1.
            if (!validateExchangeRate(&r, error))
                return false;
        }
        // The comparison uses the rounded product, so an endless quotient does no harm: 1 against
        // 3 gives 0.333..., and 3 times that rounds back to 1.00.
        const Decimal expected = converted(*t, *r);
        if (!a)
            a = expected;
        else if (*a != expected)
            return refuse(error, QVTInternalErrorAccountAmountInconsistent);
    } else if (r) {
        // A rate offered alone is applied to the account amount the leg has now, so the
        // transaction amount is what moves: an account amount of 90 at 0.9 gives 100.
        if (!a)
            a = accountAmount();
        const OptionalDecimal quotient = exactQuotient(minusNet(*a), *r);
        if (!quotient)
            return refuse(error, QVTInternalErrorAccountAmountInconsistent);
        t = rounded(*quotient);
        // Rounding the transaction amount can break the product. An account amount of 10 at rate 3
        // gives 3.33, and 3.33 times 3 is just 9.99. The caller's account amount wins, so the rate
        // is refitted to 10 / 3.33, about 3.003, which rounds back to 10.00.
        if (accountOffered && !t->isZero()) {
            r = exactQuotient(minusNet(*a), *t);
            if (!r)
                return refuse(error, QVTInternalErrorAccountAmountInconsistent);
        }
    } else if (!a) {
        // Nothing was offered, so this verifies that the values the leg already has agree with
        // each other and hands them back.
        a = accountAmount();
        t = transactionAmount();
        r = storedRate;
        if (*a != converted(*t, *r))
            return refuse(error, QVTInternalErrorAccountAmountInconsistent);
    } else if (canVaryRate) {
        // Only the account amount is known on a foreign-currency leg. While the signs agree the
        // transaction amount is kept and the rate adapts: 100 at 0.9 with a new account amount of
        // 95 gives 0.95. If the sign flips, the rate is kept instead, and -90 gives -100.
        t = transactionAmount();
        if (!signRule(*t, *a, net)) {
            r = storedRate;
            const OptionalDecimal quotient = exactQuotient(minusNet(*a), *r);
            if (!quotient)
                return refuse(error, QVTInternalErrorAccountAmountInconsistent);
            t = rounded(*quotient);
        } else if (t->isZero()) {
            if (!minusNet(*a).isZero())
                return refuse(error, QVTInternalErrorAccountAmountInconsistent);
            // Both sides are zero, so their quotient is undefined while every rate would fit; 1 is
            // the neutral choice.
            r = Decimal(1);
        } else {
            r = exactQuotient(minusNet(*a), *t);
        }
    } else {
        // Within one currency there is nothing to convert: the transaction amount is the account
        // amount less the security net.
        r = Decimal(1);
        t = minusNet(*a);
    }
    // 5. The locks.
    if (!canVaryAccount && *a != (lockedToZero ? Decimal(0) : net))
        return refuse(error, QVTInternalErrorAccountAmountInconsistent);
    // 6.
    if (transactionPlace)
        *transactionPlace = t;
    if (ratePlace)
        *ratePlace = r;
    if (accountPlace)
        *accountPlace = a;
    return true;
}

bool QVTLineItem::validateTransactionAmount(OptionalDecimal *transactionAmount, Error *error) const
{
    // An absent amount is checked as 0. Just the rounded amount goes back to the caller; the rate
    // and account amount completed along the way are dropped.
    OptionalDecimal t = transactionAmount && *transactionAmount ? *transactionAmount : Decimal(0);
    if (!validateTransactionAmount(&t, nullptr, nullptr, error))
        return false;
    if (transactionAmount)
        *transactionAmount = t;
    return true;
}

bool QVTLineItem::validateAccountAmount(OptionalDecimal *accountAmount, Error *error) const
{
    // On a locked leg an offered amount that differs from the locked one is refused, and an absent
    // one is tested as 0 like any other figure.
    OptionalDecimal a = accountAmount && *accountAmount ? *accountAmount : Decimal(0);
    if (!validateTransactionAmount(nullptr, nullptr, &a, error))
        return false;
    if (accountAmount)
        *accountAmount = a;
    return true;
}

bool QVTLineItem::validateSecurityInfo(Error *error) const
{
    OptionalDecimal price = securityPricePerShare();
    OptionalDecimal shares = securityShares();
    // Read from the column and not through securityCommission(), which would hide a stored
    // commission under an income type and so keep it from being checked.
    OptionalDecimal commission = decimalValue(QStringLiteral("commission"));
    return validateSecurity(security(), error) && validateSecurityPricePerShare(&price, error)
        && validateSecurityShares(&shares, error) && validateSecurityCommission(&commission, error);
}

bool QVTLineItem::validateValue(const QString &key, QVariant &value, Error *error)
{
    auto decimalOf = [](const QVariant &v) -> OptionalDecimal {
        if (v.isNull() || !v.isValid())
            return std::nullopt;
        if (v.canConvert<Decimal>() && v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>();
        // Values that are not decimals go through their text form, and text that is no number ends
        // up as "no value".
        const Decimal d = Decimal::fromString(v.toString());
        return d.isNaN() ? std::nullopt : OptionalDecimal(d);
    };
    auto store = [&](const OptionalDecimal &d) { value = d ? QVariant::fromValue(*d) : QVariant(); };
    // The exchange rate's rule is kept where rates are written (a triple is
    // completed and checked before it is stored), not again at every save:
    // a leg detached from a deleted foreign-currency account keeps its
    // amounts and rate, and the document must still save.
    if (key == QLatin1String("exchangeRate"))
        return true;
    if (key == QLatin1String("security"))
        return validateSecurity(dynamic_cast<QVTSecurity *>(const_cast<KeyValueCoding *>(
                                    value.value<ObjectReference>().object())),
                                error);
    if (key == QLatin1String("securityPricePerShare") || key == QLatin1String("securityShares")
        || key == QLatin1String("securityCommission")) {
        // These rules accept or refuse but do not alter the figure, so the caller's value is left
        // alone, unlike the amounts below, which are written back rounded.
        OptionalDecimal d = decimalOf(value);
        const bool ok = key == QLatin1String("securityPricePerShare") ? validateSecurityPricePerShare(&d, error)
            : key == QLatin1String("securityShares")                   ? validateSecurityShares(&d, error)
                                                                       : validateSecurityCommission(&d, error);
        return ok;
    }
    if (key == QLatin1String("transactionAmount") || key == QLatin1String("accountAmount")) {
        OptionalDecimal d = decimalOf(value);
        const bool ok = key == QLatin1String("transactionAmount") ? validateTransactionAmount(&d, error)
                                                                  : validateAccountAmount(&d, error);
        if (ok)
            store(d);
        return ok;
    }
    return QVTModelObject::validateValue(key, value, error);
}

bool QVTLineItem::validatesValue(const PropertyDescription *) const
{
    // The keys validateValue checks are derived amounts and the security
    // relationship, which their setters check as they are written; no stored
    // attribute is among them, so a save need not ask it for any.
    return false;
}

// ---- setters ------------------------------------------------------------------

void QVTLineItem::setTransactionAmount(const OptionalDecimal &amount)
{
    // Clearing the amount means booking 0. The rate is left open, so the stored one is used again.
    setTransactionAmount(amount.value_or(Decimal(0)), std::nullopt, std::nullopt);
}

void QVTLineItem::setAccountAmount(const OptionalDecimal &amount)
{
    setTransactionAmount(std::nullopt, std::nullopt, amount.value_or(Decimal(0)));
}

// Stores the completed triple and tells the transaction and the account about it. When the values
// are refused it returns false before the first write, so the leg keeps its old state.
bool QVTLineItem::setTransactionAmount(const OptionalDecimal &transactionAmount, const OptionalDecimal &exchangeRate,
                                       const OptionalDecimal &accountAmount)
{
    // Remembered from the arguments because validation fills in r even when the caller gave no
    // rate, and the transaction is told which of the two it was.
    const bool rateOffered = exchangeRate.has_value();
    OptionalDecimal t = transactionAmount;
    OptionalDecimal r = exchangeRate;
    OptionalDecimal a = accountAmount;
    Error error;
    if (!validateTransactionAmount(&t, &r, &a, &error)) {
        const QString text = QStringLiteral("Inviald parameters to setTransactionAmount:%1 exchangeRate:%2 amount:%3 error is %4")
                                 .arg(describe(transactionAmount), describe(exchangeRate), describe(accountAmount),
                                      QStringLiteral("%1 %2").arg(error.domain()).arg(error.code()));
        // Off the application's main thread this log entry is the whole report; the assertion
        // handler is called on the main thread alone.
        qCWarning(qvtfLogCategory).noquote() << text;
        // Reported, never thrown: an exception would cross the event loop.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QVTFAssertionHandler::customHandler()->handleFailureInMethod(
                QStringLiteral("setTransactionAmount:exchangeRate:amount:"), this, QString::fromUtf8(__FILE__), __LINE__,
                text);
        return false;
    }
    const LineItemKeys &k = keysOf(this);
    // Each column is written only if its value differs. The account amount has no column; it
    // follows from these two and the security fields.
    if (decimalValue(k.amount) != t)
        setDecimalValue(k.amount, t);
    if (this->exchangeRate() != r)
        setDecimalValue(k.exchangeRate, r);
    // Reads the amounts back through the accessors to confirm that what was stored leads to the
    // triple that was validated.
    QVTFAssert(this->transactionAmount() == *t && this->exchangeRate() == r, QStringLiteral("The transaction amounts don't match"));
    QVTFAssert(this->accountAmount() == *a, QStringLiteral("The amounts don't match"));
    markAsModified();
    // Has to follow the writes: the other legs are balanced against this one, which is passed as
    // the fixed leg.
    QVTTransaction *owner = transaction();
    if (owner)
        owner->balanceTransactionWithFixedLineItem(this, rateOffered, nullptr);
    // The recalculation is asked for from the transaction's date; without a transaction the date
    // passed is an invalid one.
    if (QVTAccount *booked = account())
        booked->setNeedsBalanceRecalcForDate(owner ? owner->date() : QDateTime());
    return true;
}

// Books a leg without validation, rebalancing, balance recalculation or a modified mark, so the
// caller must supply balanced amounts and see to the rest. No old account is told that the leg has
// left, so a leg that is already booked should move through setAccount instead.
void QVTLineItem::bookPlainLeg(QVTAccount *account, const Decimal &amount)
{
    const LineItemKeys &k = keysOf(this);
    setToOne(k.account, account);
    if (account)
        account->lineItemDidJoin(this);
    setDecimalValue(k.amount, amount);
    // A leg with no stored rate differs from 1 here too, so it ends up with an explicit rate of 1.
    if (exchangeRate() != Decimal(1))
        setDecimalValue(k.exchangeRate, Decimal(1));
}

void QVTLineItem::setAccount(QVTAccount *newAccount)
{
    QVTAccount *oldAccount = account();
    if (oldAccount == newAccount)
        return;
    QVTTransaction *owner = transaction();
    // Taken before the move and its hooks, so that the leg is booked in the new account with the
    // figure it had.
    const Decimal oldAmount = transactionAmount();
    // The relationship changes before the accounts are told, so both hooks see the leg in its new
    // place.
    setToOne(QStringLiteral("account"), newAccount);
    if (oldAccount)
        oldAccount->lineItemDidLeave(this);
    if (newAccount)
        newAccount->lineItemDidJoin(this);
    if (auto *primary = dynamic_cast<QVTPrimaryAccount *>(newAccount))
        primary->placeLineItemLastInItsDay(this);
    // Groups the clearing of security fields and the new amount into one edit of the transaction.
    // The matching endEditing below must be reached on every path, so do not return in between.
    if (owner)
        owner->beginEditing();
    if (!qvtAccountHoldsSecurities(newAccount))
        clearSecurityFields();
    // In the transaction's own currency the rate must return to 1: a leg of 100 at 0.9 becomes 100
    // at 1. Removing the account leads here as well, through the fallback in accountCurrency. With
    // a foreign currency the stored amount and rate stay as they are.
    if (accountCurrency() == transactionCurrency())
        setTransactionAmount(oldAmount, Decimal(1), std::nullopt);
    if (owner)
        owner->endEditing();
    // Both accounts need new balances from this day on: the old one lost the leg and the new one
    // gained it.
    const QDateTime date = owner ? owner->date() : QDateTime();
    if (oldAccount)
        oldAccount->setNeedsBalanceRecalcForDate(date);
    if (newAccount)
        newAccount->setNeedsBalanceRecalcForDate(date);
    markAsModified();
}

qint32 QVTLineItem::reconciledState() const
{
    // A statement outranks the cleared flag: 2 with a statement, else 1 when cleared, else 0.
    if (statement())
        return 2;
    return cleared().value_or(false) ? 1 : 0;
}

std::optional<bool> QVTLineItem::cleared() const
{
    return boolValue(keysOf(this).cleared);
}

qint32 QVTLineItem::intraDaySortIndex() const
{
    return qint32(integerValue(keysOf(this).intraDaySortIndex).value_or(0));
}

std::optional<qint64> QVTLineItem::storedIntraDaySortIndex() const
{
    // Unlike intraDaySortIndex, this tells an index that was not stored from a stored 0.
    return integerValue(keysOf(this).intraDaySortIndex);
}

void QVTLineItem::setCleared(std::optional<bool> value)
{
    // Empty and false count as the same state, so going from one to the other is stored without
    // marking the transaction as modified.
    const bool changed = cleared().value_or(false) != value.value_or(false);
    setBoolValue(keysOf(this).cleared, value);
    if (changed)
        markAsModified();
}

void QVTLineItem::setMemo(const QString &memo)
{
    setStringValue(QStringLiteral("memo"), memo);
    markAsModified();
}

void QVTLineItem::setStatement(QVTStatement *statement)
{
    setToOne(QStringLiteral("statement"), statement);
}

QVTLineItem::OptionalDecimal QVTLineItem::runningBalance() const
{
    return decimalValue(keysOf(this).runBalance);
}

void QVTLineItem::setRunningBalance(const OptionalDecimal &balance)
{
    // A recalculation can pass over many legs, so an unchanged balance is not written. The
    // transaction is not marked as modified either, since the balance is derived and not an edit.
    const PropertyDescription *key = keysOf(this).runBalance;
    if (decimalValue(key) != balance)
        setDecimalValue(key, balance);
}

void QVTLineItem::setIntraDaySortIndex(qint32 index)
{
    const PropertyDescription *key = keysOf(this).intraDaySortIndex;
    if (integerValue(key) == std::optional<qint64>(index))
        return;
    QVTAccount *booked = account();
    // The account is told before and after the write, because an order kept by this key can find
    // the leg under its old index only before the change. Keep the write between the two calls.
    if (booked)
        booked->lineItemOrderKeyWillChange(this);
    setIntegerValue(key, index);
    if (booked)
        booked->lineItemOrderKeyDidChange(this);
}

QList<QVTLineItem *> QVTLineItem::orderedSiblingLineItems() const
{
    QList<QVTLineItem *> siblings;
    if (const QVTTransaction *owner = transaction()) {
        siblings = owner->orderedLineItems();
        // Works on a copy of the transaction's list, so that list is left alone. The cast is
        // needed just to compare pointers.
        siblings.removeAll(const_cast<QVTLineItem *>(this));
    }
    return siblings;
}

void QVTLineItem::markAsModified()
{
    // A leg keeps no modified mark of its own, and without a transaction the call has no effect.
    if (QVTTransaction *owner = transaction())
        owner->markAsModified();
}

namespace {

QVariant decimalVariant(const QVTLineItem::OptionalDecimal &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The model's own computed keys, named as its accessors are; their stored
// columns go by other names ("amount", "runBalance", "shares"...).
bool addModelKeys()
{
    using Keys = QVTDerivedKeys<QVTLineItem>;
    Keys::add(QStringLiteral("accountAmount"),
              [](const QVTLineItem &l) { return QVariant::fromValue(l.accountAmount()); });
    Keys::add(QStringLiteral("transactionAmount"),
              [](const QVTLineItem &l) { return QVariant::fromValue(l.transactionAmount()); });
    Keys::add(QStringLiteral("reconciledState"), [](const QVTLineItem &l) { return QVariant(qint64(l.reconciledState())); });
    Keys::add(QStringLiteral("runningBalance"), [](const QVTLineItem &l) { return decimalVariant(l.runningBalance()); });
    Keys::add(QStringLiteral("securityShares"), [](const QVTLineItem &l) { return decimalVariant(l.securityShares()); });
    Keys::add(QStringLiteral("securityPricePerShare"),
              [](const QVTLineItem &l) { return decimalVariant(l.securityPricePerShare()); });
    Keys::add(QStringLiteral("securityCommission"),
              [](const QVTLineItem &l) { return decimalVariant(l.securityCommission()); });
    return true;
}

} // namespace

QVariant QVTLineItem::valueForKey(const QString &key) const
{
    // The static initialiser registers the keys once, at the first lookup by key, which must
    // happen before find() is asked for them.
    static const bool modelKeysAdded = addModelKeys();
    Q_UNUSED(modelKeysAdded);
    // The accessor, not the column: income shows only under income types.
    if (key == QLatin1String("securityIncome"))
        return decimalVariant(securityIncome());
    // A stored property takes precedence over a computed key of the same name. A key known to
    // neither gives an invalid variant and no error.
    if (property(key))
        return QVTModelObject::valueForKey(key);
    if (const auto getter = QVTDerivedKeys<QVTLineItem>::find(key))
        return getter(*this);
    return {};
}

QVTLineItem *QVTLineItem::lineItemForId(const QString &uniqueID, ManagedObjectContext *context)
{
    return dynamic_cast<QVTLineItem *>(qvtManagedObjectWithID(context, uniqueID, QStringLiteral("LineItem")));
}

QList<QVTAccount *> QVTLineItem::orderedValidDestinationAccounts() const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return {};
    QList<QVTAccount *> accounts = package->orderedActiveDestinationAccounts();
    QVTAccount *own = account();
    // Accounts used by sibling legs are taken off the list, so for legs in Checking, Groceries and
    // Rent the Checking leg is not offered the other two. The leg's own account stays, even if a
    // sibling shares it.
    for (const QVTLineItem *sibling : orderedSiblingLineItems()) {
        if (QVTAccount *taken = sibling->account(); taken && taken != own)
            accounts.removeAll(taken);
    }
    return accounts;
}

QList<QVTLineItem *> QVTLineItem::orderedUncategoirzedLineItemsForManadedObjectContext(ManagedObjectContext *context)
{
    if (!context)
        return {};
    // Legs without an account, oldest transaction first, with creation time deciding within the
    // same date. After a failed fetch the caller gets an empty list, which looks the same as
    // having none.
    const FetchRequest request(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("account == nil")),
                               {{QStringLiteral("transaction.date"), true}, {QStringLiteral("creationTime"), true}});
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        return {};
    QList<QVTLineItem *> lineItems;
    lineItems.reserve(found.size());
    for (ManagedObject *object : found) {
        if (auto *lineItem = dynamic_cast<QVTLineItem *>(object))
            lineItems.append(lineItem);
    }
    return lineItems;
}
