#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QVTLineItem;

// What the register shows and edits of a line item: a withdrawal and a
// deposit instead of one signed account amount, shares out and in instead of
// one signed share count, the foreign amount and rate, the security, the
// account and the other side by display name, and the row's image and
// colour. Nothing is kept here: getters read the model, setters write
// through its own setters (which balance the transaction and ask for running
// balances), validators may put a normalised value in place of the typed one.
//
// Decimal nil is nullopt and string nil a null QString. Validators answer
// false for a refusal; the error is filled in only where the refusal has one.
namespace QVTLineItemFeatureDisplay {

using OptionalDecimal = std::optional<mirvo::Decimal>;

// Refusals of typed names, in the model's internal error domain.
enum DisplayErrorCode {
    // The name matches no account or category.
    QVTInternalErrorNoAccountForName = 1000,
    // A category is typed where the transaction does not have exactly two line items.
    QVTInternalErrorCategoryNotEditable = 1001,
};

// Refusals of the by-key entry (a key it cannot set, a value it cannot read).
inline constexpr auto kQVTDisplayKeyErrorDomain = "QVTDisplayKeyErrorDomain";
enum DisplayKeyErrorCode {
    QVTDisplayKeyUnknown = 1,
    QVTDisplayKeyReadOnly = 2,
    QVTDisplayKeyValueType = 3,
};

// Withdrawal and deposit: the account amount when it is below (debit,
// negated) or above (credit) zero; a zero amount shows in neither. A
// negative number typed in one column lands, positive, in the other.
OptionalDecimal accountCreditAmount(const QVTLineItem &lineItem);
void setAccountCreditAmount(QVTLineItem &lineItem, const OptionalDecimal &amount);
bool validateAccountCreditAmount(const QVTLineItem &lineItem, OptionalDecimal *amount, mirvo::Error *error);
OptionalDecimal accountDebitAmount(const QVTLineItem &lineItem);
void setAccountDebitAmount(QVTLineItem &lineItem, const OptionalDecimal &amount);
// The typed value stays as typed; only its sign is checked and completed.
bool validateAccountDebitAmount(const QVTLineItem &lineItem, OptionalDecimal *amount, mirvo::Error *error);

// Shares in and out, taken as typed (no validators).
OptionalDecimal securitySharesIn(const QVTLineItem &lineItem);
void setSecuritySharesIn(QVTLineItem &lineItem, const OptionalDecimal &shares);
OptionalDecimal securitySharesOut(const QVTLineItem &lineItem);
void setSecuritySharesOut(QVTLineItem &lineItem, const OptionalDecimal &shares);

// The amount in the transaction's currency. With an account amount of zero
// the rate stays and the account amount follows; otherwise, for a line item
// whose rate can vary, the account amount stays and the rate follows (the
// typed value first takes the account amount's sign).
OptionalDecimal transactionExchangeAmount(const QVTLineItem &lineItem);
void setTransactionExchangeAmount(QVTLineItem &lineItem, const OptionalDecimal &amount);
bool validateTransactionExchangeAmount(const QVTLineItem &lineItem, OptionalDecimal *amount, mirvo::Error *error);
// The rate; setting it keeps the account amount, the transaction amount follows.
OptionalDecimal accountExchangeRate(const QVTLineItem &lineItem);
void setAccountExchangeRate(QVTLineItem &lineItem, const OptionalDecimal &rate);
bool validateAccountExchangeRate(const QVTLineItem &lineItem, OptionalDecimal *rate, mirvo::Error *error);

// The security's long name. A typed symbol or name (trimmed, case and
// diacritics ignored) selects the security; blanks clear it. The validator
// puts the short name in place and refuses, without an error, a text that
// matches nothing.
QString securitySymbol(const QVTLineItem &lineItem);
void setSecuritySymbol(QVTLineItem &lineItem, const QString &text);
bool validateSecuritySymbol(const QVTLineItem &lineItem, QString *text, mirvo::Error *error);

// The line item's account by its fully qualified display name ("•Checking",
// "Food:Dining"). An empty name stands for no account.
QString fullyQualifiedAccountDisplayName(const QVTLineItem &lineItem);
void setFullyQualifiedAccountDisplayName(QVTLineItem &lineItem, const QString &name);
bool validateFullyQualifiedAccountDisplayName(const QVTLineItem &lineItem, QString *name, mirvo::Error *error);

// The other side of the transaction: its account's name when there is
// exactly one other line item, "no category" without one, "splits…" with
// several. Only the first of these can be edited.
bool canEditFullyQualifiedCategoryDisplayName(const QVTLineItem &lineItem);
QString fullyQualifiedCategoryDisplayName(const QVTLineItem &lineItem);
void setFullyQualifiedCategoryDisplayName(QVTLineItem &lineItem, const QString &name);
bool validateFullyQualifiedCategoryDisplayName(const QVTLineItem &lineItem, QString *name, mirvo::Error *error);

// The row's image: an attachment shown as the display image, else the image
// of the category on the other side (or its nearest ancestor's), else the
// transaction's default image. A resource path or a file in the package.
QString imageURL(const QVTLineItem &lineItem);
// A new image read from the file at imageURL; null when there is none or
// it cannot be read as an image. Nothing is cached: each call reads.
QImage displayImage(const QVTLineItem &lineItem);
// The colour of the category the row stands for; invalid for none.
QColor displayColor(const QVTLineItem &lineItem);

// Adds every getter above, and the transaction's image and attachment keys,
// to the keys valueForKey answers. Safe to call from any thread, any number
// of times; call it before anything evaluates the keys. Decimals answer a
// Decimal, the colour a QColor, strings a QString; nil is a null QVariant.
void registerDisplayKeys();

// The settable keys by name, for tables that read and write by column. The
// value is a Decimal, decimal text or an integer for the amount keys, a
// string for the names; a null QVariant is nil. On success the validator
// leaves the normalised value in place. Unknown and read-only keys, and
// values of another type, are refused with an error of
// kQVTDisplayKeyErrorDomain; setValueForKey then changes nothing.
bool validateValueForKey(QVTLineItem &lineItem, const QString &key, QVariant *value, mirvo::Error *error);
void setValueForKey(QVTLineItem &lineItem, const QString &key, const QVariant &value);

// The model key paths whose change is a change of the display key, so that
// bound fields refresh; empty for an unknown key.
QStringList keyPathsForValuesAffecting(const QString &key);

} // namespace QVTLineItemFeatureDisplay
