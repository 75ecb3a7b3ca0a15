/*
 * Gives the split-lines table one set of functions to read, check, write and format a cell, chosen
 * by column identifier. Columns with a display key are handed to QVTLineItemFeatureDisplay for
 * checking and writing, while the two plain amounts and the memo go to the line item directly. An
 * edit should pass validateValue first and then setValue, because setValue reports no errors. Nil
 * is an invalid or null QVariant outside and an empty optional inside, and readDecimal and
 * decimalVariant convert between the two.
 */
#include "QVTTransactionEditorDetailsColumns.h"

#include "QVTLineItemFeatureDisplay.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"

#include "base/QVTFNumberFormatter.h"
#include "decimal/Decimal.h"

using mirvo::Decimal;
using mirvo::Error;
using OptionalDecimal = std::optional<Decimal>;

namespace QVTTransactionEditorDetailsColumns {

namespace {

QString id(const char *identifier)
{
    return QString::fromLatin1(identifier);
}

// Columns that are one of the line item's display keys under another name.
QString displayKeyForColumn(const QString &identifier)
{
    // An empty result means the column has no display key; validateValue and setValue test for
    // that to choose their path. The account amount, transaction amount and memo come out empty
    // here.
    if (identifier == id(kAccountDebitAmountColumn) || identifier == id(kAccountCreditAmountColumn))
        return identifier;
    if (identifier == id(kExchangeRateColumn))
        return QStringLiteral("accountExchangeRate");
    if (identifier == id(kCategoryColumn))
        return QStringLiteral("fullyQualifiedAccountDisplayName");
    return {};
}

Error detailsError(int code, const QString &text)
{
    return Error(QString::fromLatin1(kQVTTransactionEditorDetailsErrorDomain), code, text);
}

bool isNil(const QVariant &value)
{
    // Covers both a QVariant that holds nothing and one that has a type but is null.
    return !value.isValid() || value.isNull();
}

// Returns false only for a value that is not a number. Nil and blank text succeed with an empty
// optional, so clearing a cell is not an error: "  " gives nil, while the integer 5 gives the
// decimal 5.
bool readDecimal(const QVariant &value, OptionalDecimal *out)
{
    if (isNil(value)) {
        out->reset();
        return true;
    }
    // Starting from not-a-number makes refusal the default: a type none of the branches handles,
    // such as a double, keeps it and fails the test below.
    Decimal decimal = Decimal::notANumber();
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        decimal = value.value<Decimal>();
    } else if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            out->reset();
            return true;
        }
        decimal = Decimal::fromString(text);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        decimal = Decimal(std::int64_t(value.toLongLong()));
    }
    if (decimal.isNaN())
        return false;
    *out = decimal;
    return true;
}

QVariant decimalVariant(const OptionalDecimal &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

const QStringList &singleCurrencyColumns()
{
    // A split line is read as the register's account sees it: what a line
    // takes in left this account, so its credit stands under Withdrawal.
    static const QStringList columns{id(kCategoryColumn), id(kMemoColumn), id(kAccountCreditAmountColumn),
                                     id(kAccountDebitAmountColumn)};
    return columns;
}

const QStringList &multiCurrencyColumns()
{
    // Category and memo must stand first in both lists, in the same order, for the details model
    // to keep them when it swaps the sets.
    static const QStringList columns{id(kCategoryColumn), id(kMemoColumn), id(kAccountAmountColumn),
                                     id(kExchangeRateColumn), id(kTransactionAmountColumn)};
    return columns;
}

bool isAmountColumn(const QString &identifier)
{
    // The exchange rate counts as an amount although it has no currency, so callers that need a
    // formatter must treat it apart.
    return identifier == id(kAccountDebitAmountColumn) || identifier == id(kAccountCreditAmountColumn)
        || identifier == id(kAccountAmountColumn) || identifier == id(kExchangeRateColumn)
        || identifier == id(kTransactionAmountColumn);
}

bool isKnownColumn(const QString &identifier)
{
    return isAmountColumn(identifier) || identifier == id(kCategoryColumn) || identifier == id(kMemoColumn);
}

// Amounts come back as Decimal so that callers can tell them from text by type. An unknown
// identifier gives a null QVariant, the same as nil.
QVariant value(const QVTLineItem &lineItem, const QString &identifier)
{
    using namespace QVTLineItemFeatureDisplay;
    if (identifier == id(kAccountDebitAmountColumn))
        return decimalVariant(accountDebitAmount(lineItem));
    if (identifier == id(kAccountCreditAmountColumn))
        return decimalVariant(accountCreditAmount(lineItem));
    if (identifier == id(kExchangeRateColumn))
        return decimalVariant(accountExchangeRate(lineItem));
    if (identifier == id(kCategoryColumn))
        return fullyQualifiedAccountDisplayName(lineItem);
    if (identifier == id(kAccountAmountColumn))
        return QVariant::fromValue(lineItem.accountAmount());
    if (identifier == id(kTransactionAmountColumn))
        return QVariant::fromValue(lineItem.transactionAmount());
    if (identifier == id(kMemoColumn)) {
        const QString memo = lineItem.memo();
        // In Qt 6 a QVariant holding a null QString is not itself null, so the missing memo has to
        // be turned into an empty QVariant by hand.
        return memo.isNull() ? QVariant() : QVariant(memo);
    }
    return {};
}

// Works on a copy of the value and writes back only after success, so a refused value reaches the
// caller unchanged. A null value pointer is checked as nil.
bool validateValue(const QVTLineItem &lineItem, const QString &identifier, QVariant *value, Error *error)
{
    const QVariant typed = value ? *value : QVariant();
    if (const QString key = displayKeyForColumn(identifier); !key.isEmpty()) {
        // The by-key entry is not const; validating changes nothing.
        QVariant checked = typed;
        if (!QVTLineItemFeatureDisplay::validateValueForKey(const_cast<QVTLineItem &>(lineItem), key, &checked, error))
            return false;
        if (value)
            *value = checked;
        return true;
    }
    if (identifier == id(kAccountAmountColumn) || identifier == id(kTransactionAmountColumn)) {
        OptionalDecimal amount;
        if (!readDecimal(typed, &amount)) {
            mirvo::setError(error, detailsError(QVTDetailsValueType,
                                                QStringLiteral("“%1” takes a decimal number").arg(identifier)));
            return false;
        }
        // The validator gets the address of the amount, so whatever it leaves there is what the
        // caller receives below.
        const bool valid = identifier == id(kAccountAmountColumn) ? lineItem.validateAccountAmount(&amount, error)
                                                                   : lineItem.validateTransactionAmount(&amount, error);
        if (!valid)
            return false;
        if (value)
            *value = decimalVariant(amount);
        return true;
    }
    if (identifier == id(kMemoColumn)) {
        if (!isNil(typed) && typed.typeId() != QMetaType::QString) {
            mirvo::setError(error, detailsError(QVTDetailsValueType,
                                                QStringLiteral("“%1” takes a text").arg(identifier)));
            return false;
        }
        return true;
    }
    // Reached only by identifiers that no branch above handles.
    mirvo::setError(error, detailsError(QVTDetailsUnknownColumn,
                                        QStringLiteral("“%1” is not a column of the split lines").arg(identifier)));
    return false;
}

// An amount that cannot be read, or an unknown column, leaves the line item as it was and gives no
// sign of it; hence the need to validate first.
void setValue(QVTLineItem &lineItem, const QString &identifier, const QVariant &value)
{
    if (const QString key = displayKeyForColumn(identifier); !key.isEmpty()) {
        QVTLineItemFeatureDisplay::setValueForKey(lineItem, key, value);
        return;
    }
    if (identifier == id(kAccountAmountColumn) || identifier == id(kTransactionAmountColumn)) {
        OptionalDecimal amount;
        if (!readDecimal(value, &amount))
            return;
        // An empty optional is passed on too, so a cleared cell reaches the setter as nil and not
        // as zero.
        if (identifier == id(kAccountAmountColumn))
            lineItem.setAccountAmount(amount);
        else
            lineItem.setTransactionAmount(amount);
        return;
    }
    // Nil is written as a null text.
    if (identifier == id(kMemoColumn))
        lineItem.setMemo(isNil(value) ? QString() : value.toString());
}

// The exchange rate gets null here as well, because it belongs to neither currency;
// exchangeRateFormatter serves it. The pointer is to a formatter the currency hands out, so the
// caller must not delete it.
const QVTFNumberFormatter *currencyFormatter(const QVTLineItem &lineItem, const QString &identifier)
{
    const QVTCurrency *currency = nullptr;
    if (identifier == id(kAccountAmountColumn) || identifier == id(kAccountDebitAmountColumn)
        || identifier == id(kAccountCreditAmountColumn))
        currency = lineItem.accountCurrency();
    else if (identifier == id(kTransactionAmountColumn))
        currency = lineItem.transactionCurrency();
    return currency ? &currency->currencyFormatter() : nullptr;
}

const QVTFNumberFormatter &exchangeRateFormatter()
{
    // A formatter serves one thread at a time.
    thread_local const QVTFNumberFormatter formatter = [] {
        // Built once per thread on first use and then shared by reference. It produces decimal
        // numbers so that a typed rate does not pass through binary floating point.
        QVTFNumberFormatter rate;
        rate.setGeneratesDecimalNumbers(true);
        rate.setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
        rate.setMaximumFractionDigits(12);
        return rate;
    }();
    return formatter;
}

} // namespace QVTTransactionEditorDetailsColumns
