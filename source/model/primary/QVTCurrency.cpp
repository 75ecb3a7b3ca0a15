/*
 * Keeps a currency's code, name and symbol valid and unique, and gives amounts one shared
 * rounding. Arithmetic runs the decimal operation under decimalBehavior(), then passes result and
 * status through checked(), which decides whether the result, a zero or an error comes back.
 * Validation and insertion both go through the lookups by code and by name, so they share one idea
 * of what counts as taken. The number formatter is built lazily and cached per object, while the
 * exchange rate is worked out through the accounts package on every call.
 */
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTAccountsPackage.h"

#include "primary/QVTAccountModelErrors.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "base/QVTFNumberFormatter.h"
#include "base/QVTFPredicateUtilities.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

// Both are defined here because the header only forward-declares QVTFNumberFormatter, and
// destroying the unique_ptr member needs the complete type.
QVTCurrency::QVTCurrency() = default;
QVTCurrency::~QVTCurrency() = default;

void QVTCurrency::setCode(const QString &code)
{
    setStringValue(QStringLiteral("code"), code);
    markAsModified();
}

void QVTCurrency::setName(const QString &name)
{
    setStringValue(QStringLiteral("name"), name);
    markAsModified();
}

void QVTCurrency::setSymbol(const QString &symbol)
{
    setStringValue(QStringLiteral("symbol"), symbol);
    markAsModified();
}

// With scale 2 and plain rounding, 10 / 3 gives 3.33 and 1.234 gives 1.23. Inexact results are
// expected in such amounts, so only the other three conditions are switched on.
DecimalBehavior QVTCurrency::decimalBehavior()
{
    DecimalBehavior behavior = DecimalBehavior::rounding(scale(), roundingMode());
    behavior.raiseOnExactness = false;
    behavior.raiseOnUnderflow = true; // reported, then answered with zero
    behavior.raiseOnOverflow = true;
    behavior.raiseOnDivideByZero = true;
    return behavior;
}

// Sorts a status into three outcomes: keep the computed result (substitute emptied), replace it
// (substitute set to zero), or fail with an error. The substitute is left untouched on failure, so
// read it only after true.
bool QVTCurrency::exceptionDuringOperation(DecimalStatus status, const Decimal &left, const Decimal &right,
                                           std::optional<Decimal> *substitute, Error *error)
{
    switch (status) {
    case DecimalStatus::Ok:
    case DecimalStatus::LossOfPrecision:
        // Emptying it tells checked() that the rounded result itself stands, and clears whatever
        // the caller's variable held before.
        if (substitute)
            substitute->reset();
        return true;
    case DecimalStatus::Underflow:
        if (substitute)
            *substitute = Decimal(0);
        return true;
    case DecimalStatus::Overflow:
    case DecimalStatus::DivideByZero:
        break;
    }
    // The first arg() fills %1 with the status number; the two-string arg() then fills %2 and %3
    // in a single pass.
    const QString reason = QStringLiteral("The error was %1 for left=%2 and right=%3")
                               .arg(int(status))
                               .arg(left.toString(), right.toString());
    QVariantMap info;
    info.insert(QString::fromLatin1(kLocalizedDescriptionKey), QStringLiteral("NSDecimalNumber calculation error"));
    info.insert(QString::fromLatin1(kLocalizedFailureReasonErrorKey), reason);
    setError(error, Error(QString::fromLatin1(kDecimalErrorDomain), int(status), info));
    return false;
}

// Turns a raw result and its status into the value callers see. 10 / 3 comes back as 3.33 whether
// the status is Ok or a loss of precision, an underflow comes back as 0, and 5 / 0 gives nullopt.
// The operands are used only for the error text.
std::optional<Decimal> QVTCurrency::checked(const Decimal &result, DecimalStatus status, const Decimal &left,
                                            const Decimal &right, Error *error)
{
    if (status == DecimalStatus::Ok)
        return result;
    std::optional<Decimal> substitute;
    // Collected locally so that the failure reason is available for the check below even when the
    // caller passed no error place.
    Error raised;
    if (exceptionDuringOperation(status, left, right, &substitute, &raised))
        return substitute ? *substitute : result;
    if (error)
        *error = raised;
    else
        QVTFCheck(false, raised.localizedFailureReason());
    return std::nullopt;
}

std::optional<Decimal> QVTCurrency::add(const Decimal &a, const Decimal &b, Error *error)
{
    DecimalStatus status;
    const Decimal r = a.add(b, decimalBehavior(), &status);
    return checked(r, status, a, b, error);
}

std::optional<Decimal> QVTCurrency::subtract(const Decimal &a, const Decimal &b, Error *error)
{
    DecimalStatus status;
    const Decimal r = a.subtract(b, decimalBehavior(), &status);
    return checked(r, status, a, b, error);
}

std::optional<Decimal> QVTCurrency::multiply(const Decimal &a, const Decimal &b, Error *error)
{
    DecimalStatus status;
    const Decimal r = a.multiply(b, decimalBehavior(), &status);
    return checked(r, status, a, b, error);
}

std::optional<Decimal> QVTCurrency::divide(const Decimal &a, const Decimal &b, Error *error)
{
    DecimalStatus status;
    const Decimal r = a.divide(b, decimalBehavior(), &status);
    return checked(r, status, a, b, error);
}

// Rounds a single value, for instance 7.126 to 7.13. The zero handed to checked() merely fills the
// right operand in a possible error message.
std::optional<Decimal> QVTCurrency::round(const Decimal &value, Error *error)
{
    DecimalStatus status;
    const Decimal r = value.rounded(decimalBehavior(), &status);
    return checked(r, status, value, Decimal(0), error);
}

// The reference points into this object's cache, so it must not outlive the currency. The cache is
// mutable because a const call may fill it.
const QVTFNumberFormatter &QVTCurrency::currencyFormatter() const
{
    if (!m_currencyFormatter) {
        auto formatter = std::make_unique<QVTFNumberFormatter>();
        formatter->setNumberStyle(NumberFormatter::Style::Currency);
        formatter->setGeneratesDecimalNumbers(true);
        formatter->setPartialStringValidationEnabled(true);
        // An empty symbol or code is not passed on, which leaves the formatter's own setting in
        // place.
        if (!symbol().isEmpty())
            formatter->setCurrencySymbol(symbol());
        if (!code().isEmpty())
            formatter->setCurrencyCode(code());
        // Read back from the formatter rather than from code(), so the test below applies to the
        // code actually in effect, also when this currency has none.
        const QString formatterCode = formatter->currencyCode();
        // The formatter has no rounding increment, so "CHF" needs nothing here.
        if (formatterCode == QLatin1String("COP") || formatterCode == QLatin1String("CRC")
            || formatterCode == QLatin1String("ZMK"))
            formatter->setMinimumFractionDigits(2);
        m_currencyFormatter = std::move(formatter);
    }
    return *m_currencyFormatter;
}

// Works on a copy because the argument may be a currency's cached formatter, whose fraction digits
// must stay as they are for ordinary amounts.
QVTFNumberFormatter qvtSecurityPricePerShareFormatter(const QVTFNumberFormatter &formatter)
{
    QVTFNumberFormatter copy(formatter);
    copy.setMaximumFractionDigits(10);
    return copy;
}

// The three-argument arg() replaces all places in one pass, so a "%1" inside a name is not
// expanded. An empty part still leaves its space: no symbol gives " Euro EUR".
QString QVTCurrency::displayTitle() const
{
    return QStringLiteral("%1 %2 %3").arg(symbol(), name(), code());
}

// "USD" and "$" give "USD $"; with both empty the result is a null string. arg() applies only to
// the " %1" literal, so percent signs in the code stay as they are.
QString QVTCurrency::codeAndSymbolDisplayName() const
{
    const QString c = code();
    const QString s = symbol();
    if (c.isEmpty())
        return s.isEmpty() ? QString() : s;
    return s.isEmpty() ? c : c + QStringLiteral(" %1").arg(s);
}

bool QVTCurrency::validateValue(const QString &key, QVariant &value, Error *error)
{
    if (key == QLatin1String("name"))
        return validateName(value, error);
    if (key == QLatin1String("code"))
        return validateCode(value, error);
    return ManagedObject::validateValue(key, value, error);
}

// On success the value is replaced by its trimmed form, so " Euro " becomes "Euro"; on failure it
// is left as it came.
bool QVTCurrency::validateName(QVariant &value, Error *error)
{
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty()) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyNameEmpty));
        return false;
    }
    // The lookup reports an error when several currencies already share the name. That has to be
    // tested first, since the one it returns could be this very currency and would pass the next
    // test.
    Error lookupError;
    QVTCurrency *other = currencyForCurrencyName(trimmed, managedObjectContext(), &lookupError);
    if (lookupError) {
        setError(error, lookupError);
        return false;
    }
    // Finding this currency itself is no conflict, so an unchanged name stays valid.
    if (other && other != this) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyNameUsed));
        return false;
    }
    value = trimmed;
    return true;
}

// Trims and compares as validateName() does, but the code lookup fetches a single match, so there
// is no shared-code case here.
bool QVTCurrency::validateCode(QVariant &value, Error *error)
{
    const QString trimmed = value.toString().trimmed();
    if (trimmed.isEmpty()) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyCodeEmpty));
        return false;
    }
    QVTCurrency *other = currencyForCurrencyCode(trimmed, managedObjectContext(), nullptr);
    if (other && other != this) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyCodeUsed));
        return false;
    }
    value = trimmed;
    return true;
}

// Sorted by name, ascending. A null context and a failed fetch both give an empty list, which
// callers cannot tell from a document without currencies.
QList<QVTCurrency *> QVTCurrency::orderedCurrenciesForManadedObjectContext(ManagedObjectContext *context)
{
    QList<QVTCurrency *> result;
    if (!context)
        return result;
    FetchRequest request(QStringLiteral("Currency"), {}, {{QStringLiteral("name"), true}});
    Error error;
    const QList<ManagedObject *> objects = context->executeFetchRequest(request, &error);
    if (error)
        return result;
    for (ManagedObject *object : objects)
        if (auto *currency = dynamic_cast<QVTCurrency *>(object))
            result.append(currency);
    return result;
}

QVTCurrency *QVTCurrency::currencyForCurrencyCode(const QString &code, ManagedObjectContext *context, Error *)
{
    if (!context)
        return nullptr;
    FetchRequest request(QStringLiteral("Currency"),
                         qvtfStringEqualsPredicateWithKey(QStringLiteral("code"), true, true, code));
    request.fetchLimit = 1;
    Error fetchError;
    const QList<ManagedObject *> objects = context->executeFetchRequest(request, &fetchError);
    return objects.isEmpty() ? nullptr : dynamic_cast<QVTCurrency *>(objects.last());
}

QVTCurrency *QVTCurrency::currencyForCurrencyCode(const QString &code, ManagedObjectContext *context)
{
    Error error;
    QVTCurrency *currency = currencyForCurrencyCode(code, context, &error);
    QVTFCAssert(error.isNull(), QStringLiteral("Error fetching currency = %1").arg(error.localizedDescription()));
    return currency;
}

// A shared name sets the error and still returns a match, so callers that need a unique name must
// look at the error as well as the pointer. No fetch limit is set, because the duplicates have to
// be seen to be counted.
QVTCurrency *QVTCurrency::currencyForCurrencyName(const QString &name, ManagedObjectContext *context, Error *error)
{
    if (!context)
        return nullptr;
    FetchRequest request(QStringLiteral("Currency"),
                         qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, name));
    Error fetchError;
    const QList<ManagedObject *> objects = context->executeFetchRequest(request, &fetchError);
    if (objects.size() > 1)
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyNameUsed));
    return objects.isEmpty() ? nullptr : dynamic_cast<QVTCurrency *>(objects.last());
}

QVTCurrency *QVTCurrency::currencyForCurrencyName(const QString &name, ManagedObjectContext *context)
{
    Error error;
    QVTCurrency *currency = currencyForCurrencyName(name, context, &error);
    QVTFCAssert(error.isNull(), QStringLiteral("Error fetching currency = %1").arg(error.localizedDescription()));
    return currency;
}

// Every check runs before the object is inserted, so a refused code or name leaves nothing behind
// in the context. Code, name and symbol must all be non-empty.
QVTCurrency *QVTCurrency::insertNewCurrency(const QString &code, const QString &name, const QString &symbol,
                                            ManagedObjectContext *context, Error *error)
{
    if (code.isEmpty() || name.isEmpty() || symbol.isEmpty() || !context) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyCodeEmpty));
        return nullptr;
    }
    if (currencyForCurrencyCode(code, context)) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyCodeUsed));
        return nullptr;
    }
    // A name shared by several currencies is taken too (the lookup's own error).
    Error nameError;
    if (currencyForCurrencyName(name, context, &nameError) || nameError) {
        setError(error, qvtMakeInternalError(QVTInternalErrorCurrencyNameUsed));
        return nullptr;
    }
    auto *currency = dynamic_cast<QVTCurrency *>(context->insertNewObject(QStringLiteral("Currency")));
    if (!currency)
        return nullptr;
    // The setters each mark the object as modified; markAsCreated() follows once all three values
    // are in place.
    currency->setName(name);
    currency->setSymbol(symbol);
    currency->setCode(code);
    currency->markAsCreated();
    return currency;
}

// The display currency takes precedence; without one the default currency is asked for with
// creation switched on, so this const call may reach code that creates a currency.
std::optional<mirvo::Decimal> QVTCurrency::baseExchangeRate() const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return std::nullopt;
    QVTCurrency *base = package->displayCurrency();
    if (!base)
        base = package->defaultCurrencyCreate(true);
    // Tested before the rates are needed, so the base currency answers 1 even where no currency
    // feature package exists.
    if (base == this)
        return mirvo::Decimal(1);
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage());
    if (!base || !rates)
        return std::nullopt;
    return rates->exchangeRateFrom(code(), base->code());
}
