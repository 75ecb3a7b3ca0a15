/*
 * Gives a line item the values its register columns show and edit, such as deposit, withdrawal,
 * shares, foreign amount, rate, security and account names, picture and colour. Most columns come
 * as a getter, a setter and often a validator over the same stored model value, translating signs
 * and names on the way. The lower half reaches these functions by key: two field tables serve
 * validating and setting, while registerDisplayKeys serves reading. Run validateValueForKey before
 * setValueForKey, because the validator returns the adjusted value and the reason for a refusal,
 * while setters drop what they cannot store.
 */
#include "QVTLineItemFeatureDisplay.h"

#include "QVTTransactionFeatureDisplay.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTDerivedKeys.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFLogging.h"
#include "base/QVTFNSDecimalNumber_Utils.h"

#include <QHash>
#include <QImageReader>

#include <mutex>

using mirvo::Decimal;
using mirvo::Error;

namespace QVTLineItemFeatureDisplay {

namespace {

// Used in both directions for withdrawals and shares out, which are stored negative but shown and
// typed without the minus sign.
OptionalDecimal negated(const OptionalDecimal &value)
{
    return qvtfDecimalNumberByNegatingNumber(value);
}

// Sets the error and answers false, so a validator can refuse in a single return statement.
bool refuse(Error *error, int code)
{
    mirvo::setError(error, qvtMakeInternalError(code));
    return false;
}

// The model's three-value check, with the places that are not offered left null.
bool check(const QVTLineItem &lineItem, OptionalDecimal *transactionAmount, OptionalDecimal *rate,
           OptionalDecimal *accountAmount, Error *error)
{
    return lineItem.validateTransactionAmount(transactionAmount, rate, accountAmount, error);
}

// A foreign amount keeps the account amount (and moves the rate) only where
// there is one to keep and the rate may move; elsewhere the account amount
// follows at the stored rate. The validator and the setter both ask this,
// so a value the validator accepts is one the setter stores.
bool foreignAmountKeepsAccountAmount(const QVTLineItem &lineItem)
{
    return !lineItem.accountAmount().isZero() && lineItem.canVaryExchangeRate();
}

QVTSecurity *securityForText(const QVTLineItem &lineItem, const QString &trimmed)
{
    QVTAccountsPackage *package = lineItem.accountsPackage();
    if (!package || trimmed.isEmpty())
        return nullptr;
    // The symbol goes first: a text that is one security's symbol and another one's name finds the
    // security with that symbol.
    if (QVTSecurity *bySymbol = package->securityWithSymbol(trimmed))
        return bySymbol;
    return package->securityWithName(trimmed);
}

// No account has an empty name, so an empty one stands for none.
QVTAccount *accountForName(const QVTLineItem &lineItem, const QString &name)
{
    QVTAccountsPackage *package = lineItem.accountsPackage();
    if (!package || name.trimmed().isEmpty())
        return nullptr;
    return package->accountForFullyQualifiedDisplayName(name);
}

// The name of an account or category to book `target` to: trimmed, empty
// for none, else the found account's display name in its canonical form.
// The model accepts every account for a line item, so a found one passes.
bool validateDestinationName(const QVTLineItem &target, QString *name, Error *error)
{
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty()) {
        if (name)
            *name = QLatin1String("");
        return true;
    }
    const QVTAccount *account = accountForName(target, trimmed);
    if (!account)
        return refuse(error, QVTInternalErrorNoAccountForName);
    // The caller gets the canonical spelling back, so a setter that looks the name up again
    // searches for the account's own display name and not for what was typed.
    if (name)
        *name = account->fullyQualifiedDisplayName();
    return true;
}

// The only other line item, or null when there are none or several.
QVTLineItem *onlyOtherLineItem(const QVTLineItem &lineItem)
{
    const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
    return others.size() == 1 ? others.first() : nullptr;
}

} // namespace

// ---- withdrawal and deposit ---------------------------------------------------

OptionalDecimal accountCreditAmount(const QVTLineItem &lineItem)
{
    // Deposit and withdrawal are two views of one signed amount. An amount of 25 shows as a credit
    // of 25 and no debit, -25 as a debit of 25 and no credit, and 0 leaves both columns empty.
    const Decimal amount = lineItem.accountAmount();
    return qvtfIsPositiveNumber(amount) ? OptionalDecimal(amount) : std::nullopt;
}

void setAccountCreditAmount(QVTLineItem &lineItem, const OptionalDecimal &amount)
{
    // The sign is stored as given, so a credit of -10 becomes an account amount of -10 and then
    // shows up as a debit of 10.
    lineItem.setAccountAmount(amount);
}

bool validateAccountCreditAmount(const QVTLineItem &lineItem, OptionalDecimal *amount, Error *error)
{
    return lineItem.validateAccountAmount(amount, error);
}

OptionalDecimal accountDebitAmount(const QVTLineItem &lineItem)
{
    const Decimal amount = lineItem.accountAmount();
    return qvtfIsNegitiveNumber(amount) ? OptionalDecimal(qvtfDecimalNumberByNegatingNumber(amount)) : std::nullopt;
}

void setAccountDebitAmount(QVTLineItem &lineItem, const OptionalDecimal &amount)
{
    // A typed withdrawal of 40 is stored as -40, the counterpart of the negation in
    // accountDebitAmount.
    lineItem.setAccountAmount(negated(amount));
}

bool validateAccountDebitAmount(const QVTLineItem &lineItem, OptionalDecimal *amount, Error *error)
{
    // The model checks the signed account amount, so the typed one is negated for the check and
    // the result is negated back: 40 is checked as -40 and returned as 40. On a refusal the
    // caller's value stays untouched.
    OptionalDecimal accountAmount = negated(amount ? *amount : std::nullopt);
    if (!lineItem.validateAccountAmount(&accountAmount, error))
        return false;
    if (amount)
        *amount = negated(accountAmount);
    return true;
}

// ---- shares -------------------------------------------------------------------

OptionalDecimal securitySharesIn(const QVTLineItem &lineItem)
{
    // Works like the credit column but on the share count, which may be missing altogether; the
    // result is then missing too.
    const OptionalDecimal shares = lineItem.securityShares();
    return qvtfIsPositiveNumber(shares) ? shares : std::nullopt;
}

void setSecuritySharesIn(QVTLineItem &lineItem, const OptionalDecimal &shares)
{
    lineItem.setSecurityShares(shares);
}

OptionalDecimal securitySharesOut(const QVTLineItem &lineItem)
{
    const OptionalDecimal shares = lineItem.securityShares();
    // Shares leaving the account are stored negative, so -15 is shown as 15 here and leaves the
    // shares-in column empty.
    return qvtfIsNegitiveNumber(shares) ? negated(shares) : std::nullopt;
}

void setSecuritySharesOut(QVTLineItem &lineItem, const OptionalDecimal &shares)
{
    // Negating here matches securitySharesOut, so 15 typed as shares out is stored as -15 and
    // reads back as 15.
    lineItem.setSecurityShares(negated(shares));
}

// ---- foreign amount and rate ----------------------------------------------------

OptionalDecimal transactionExchangeAmount(const QVTLineItem &lineItem)
{
    return lineItem.transactionAmount();
}

// Stores the amount with either the account amount held and the rate left open, or both left open,
// as foreignAmountKeepsAccountAmount decides. The sign is not adjusted here, so a typed value has
// to pass validateTransactionExchangeAmount first.
void setTransactionExchangeAmount(QVTLineItem &lineItem, const OptionalDecimal &amount)
{
    if (!amount)
        return; // nothing typed: the stored triple stands
    OptionalDecimal t = amount;
    if (foreignAmountKeepsAccountAmount(lineItem)) {
        const Decimal accountAmount = lineItem.accountAmount();
        // The check receives pointers and may change what they point to, so it works on copies;
        // the model is then given the original values. A failed check leaves the line item as it
        // was, without any message.
        OptionalDecimal a = accountAmount;
        if (check(lineItem, &t, nullptr, &a, nullptr))
            lineItem.setTransactionAmount(amount, std::nullopt, accountAmount);
    } else if (check(lineItem, &t, nullptr, nullptr, nullptr)) {
        lineItem.setTransactionAmount(amount, std::nullopt, std::nullopt);
    }
}

// Gives the typed amount the sign of the account amount before checking it. With an account amount
// of -100, a typed 80 becomes -80; with an account amount of 100, a typed -80 becomes 80.
bool validateTransactionExchangeAmount(const QVTLineItem &lineItem, OptionalDecimal *amount, Error *error)
{
    OptionalDecimal t = amount ? *amount : std::nullopt;
    const Decimal accountAmount = lineItem.accountAmount();
    bool accepted = false;
    // A zero account amount has no sign to pass on and nothing worth keeping, so the amount is
    // checked as typed.
    if (accountAmount.isZero()) {
        accepted = check(lineItem, &t, nullptr, nullptr, error);
    } else {
        // A foreign amount is typed without its sign: it takes the account amount's.
        if (t && qvtfCompareWithZero(*t) != qvtfCompareWithZero(accountAmount))
            t = qvtfDecimalNumberByNegatingNumber(*t);
        if (foreignAmountKeepsAccountAmount(lineItem)) {
            OptionalDecimal a = accountAmount;
            accepted = check(lineItem, &t, nullptr, &a, error);
        } else {
            accepted = check(lineItem, &t, nullptr, nullptr, error);
        }
    }
    // The value is written back on success alone, so after a refusal the caller still holds what
    // was typed, without the changed sign.
    if (accepted && amount)
        *amount = t;
    return accepted;
}

OptionalDecimal accountExchangeRate(const QVTLineItem &lineItem)
{
    return lineItem.exchangeRate();
}

// Holds the account amount and leaves the transaction amount open, whereas a new foreign amount
// leaves the rate open. A rate the check refuses changes nothing, and no reason is reported.
void setAccountExchangeRate(QVTLineItem &lineItem, const OptionalDecimal &rate)
{
    const Decimal accountAmount = lineItem.accountAmount();
    OptionalDecimal r = rate;
    OptionalDecimal a = accountAmount;
    if (check(lineItem, nullptr, &r, &a, nullptr))
        lineItem.setTransactionAmount(std::nullopt, rate, accountAmount);
}

bool validateAccountExchangeRate(const QVTLineItem &lineItem, OptionalDecimal *rate, Error *error)
{
    // Checks the same combination the setter stores: the rate and the current account amount, with
    // no transaction amount. The checked rate alone goes back to the caller; the copy of the
    // account amount is dropped.
    OptionalDecimal r = rate ? *rate : std::nullopt;
    OptionalDecimal a = lineItem.accountAmount();
    if (!check(lineItem, nullptr, &r, &a, error))
        return false;
    if (rate)
        *rate = r;
    return true;
}

// ---- security -------------------------------------------------------------------

QString securitySymbol(const QVTLineItem &lineItem)
{
    // The text shown is the long display name, while validateSecuritySymbol writes back the short
    // one, so the two can differ for the same security.
    const QVTSecurity *security = lineItem.security();
    return security ? security->displayNameLong() : QString();
}

// Empty text takes the security off the line item, but text that matches no security leaves the
// present one in place. Whether the security suits the line item is not asked here;
// validateSecuritySymbol does that.
void setSecuritySymbol(QVTLineItem &lineItem, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        lineItem.setSecurity(nullptr);
        return;
    }
    if (QVTSecurity *security = securityForText(lineItem, trimmed))
        lineItem.setSecurity(security);
}

bool validateSecuritySymbol(const QVTLineItem &lineItem, QString *text, Error *error)
{
    const QString trimmed = text ? text->trimmed() : QString();
    if (trimmed.isEmpty()) {
        if (text)
            *text = QLatin1String("");
        return true;
    }
    QVTSecurity *security = securityForText(lineItem, trimmed);
    // Finding the security is not enough: the model must also accept it for this line item. The
    // order matters, since the lookup may come back null.
    if (!security || !lineItem.validateSecurity(security, error))
        return false;
    if (text)
        *text = security->displayNameShort();
    return true;
}

// ---- account and category names ---------------------------------------------------

QString fullyQualifiedAccountDisplayName(const QVTLineItem &lineItem)
{
    const QVTAccount *account = lineItem.account();
    return account ? account->fullyQualifiedDisplayName() : QString();
}

// Validates first because a null account has two meanings: an empty name passes and clears the
// account, while an unknown name is refused and leaves the account alone. Without this step a
// misspelt name would clear it.
void setFullyQualifiedAccountDisplayName(QVTLineItem &lineItem, const QString &name)
{
    QString validated = name;
    if (validateFullyQualifiedAccountDisplayName(lineItem, &validated, nullptr))
        lineItem.setAccount(accountForName(lineItem, validated));
}

bool validateFullyQualifiedAccountDisplayName(const QVTLineItem &lineItem, QString *name, Error *error)
{
    return validateDestinationName(lineItem, name, error);
}

bool canEditFullyQualifiedCategoryDisplayName(const QVTLineItem &lineItem)
{
    // With no other line item there is nothing to book to a category, and with several it would be
    // unclear which one is meant.
    return onlyOtherLineItem(lineItem) != nullptr;
}

// The category column shows the account of the other line item, not this one's own. The two
// placeholder texts appear exactly where canEditFullyQualifiedCategoryDisplayName answers false,
// so the setter refuses them if they are passed back as a name.
QString fullyQualifiedCategoryDisplayName(const QVTLineItem &lineItem)
{
    const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
    if (others.isEmpty())
        return qvtLocalizedString(QStringLiteral("no category"));
    if (others.size() > 1)
        return qvtLocalizedString(QStringLiteral("splits")) + QChar(0x2026);
    return fullyQualifiedAccountDisplayName(*others.first());
}

// Changes the account of the other line item; the one passed in keeps its own account. Nothing
// happens when there is no single other line item or the name is unknown.
void setFullyQualifiedCategoryDisplayName(QVTLineItem &lineItem, const QString &name)
{
    QVTLineItem *other = onlyOtherLineItem(lineItem);
    QString validated = name;
    if (other && validateFullyQualifiedCategoryDisplayName(lineItem, &validated, nullptr))
        other->setAccount(accountForName(*other, validated));
}

bool validateFullyQualifiedCategoryDisplayName(const QVTLineItem &lineItem, QString *name, Error *error)
{
    const QVTLineItem *other = onlyOtherLineItem(lineItem);
    if (!other)
        return refuse(error, QVTInternalErrorCategoryNotEditable);
    // The check is made for the other line item, as that is the one whose account the setter
    // replaces, and the name is looked up in its package.
    return validateDestinationName(*other, name, error);
}

// ---- image and colour -------------------------------------------------------------

QString imageURL(const QVTLineItem &lineItem)
{
    // Sources are tried from the most to the least specific: the transaction's own attachment, the
    // picture of the category on the other side, then whatever picture the transaction itself
    // offers.
    const QVTTransaction *transaction = lineItem.transaction();
    if (!transaction)
        return QString();
    if (QString attached = QVTTransactionFeatureDisplay::attachmentImageURL(*transaction); !attached.isEmpty())
        return attached;

    // The other side: the only other line item, else the largest amount
    // (the first of equal ones; a zero amount never counts).
    const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
    const QVTAccount *otherSide = nullptr;
    if (others.size() == 1) {
        otherSide = others.first()->account();
    } else {
        // Sizes are compared without sign: others of 30, -80 and 80 give the account of the -80,
        // which comes first. If that account is not a category, the next largest is not tried and
        // the transaction's picture is used.
        Decimal largest(0);
        for (const QVTLineItem *other : others) {
            const Decimal size = other->accountAmount().abs();
            if (size > largest) {
                largest = size;
                otherSide = other->account();
            }
        }
    }
    // Source accounts give no picture of their own to a row.
    if (const auto *category = dynamic_cast<const QVTCategory *>(otherSide)) {
        if (QString url = category->displayImageURL(); !url.isEmpty())
            return url;
    }
    return QVTTransactionFeatureDisplay::imageURL(*transaction);
}

// The file is read again on each call, so a caller that draws often should keep the image. A
// missing or unreadable file gives a null image.
QImage displayImage(const QVTLineItem &lineItem)
{
    const QString url = imageURL(lineItem);
    return url.isEmpty() ? QImage() : QImageReader(url).read();
}

// Picks the colour of the category on the other side, or an invalid colour when there is none. A
// split is judged differently here than in imageURL: just negative amounts on accounts of role 2
// compete, so the picture and the colour of one row can come from different categories.
QColor displayColor(const QVTLineItem &lineItem)
{
    const QList<QVTLineItem *> others = lineItem.orderedSiblingLineItems();
    const QVTAccount *candidate = nullptr;
    if (others.size() == 1) {
        candidate = others.first()->account();
    } else {
        // The category that takes the most money out; positive amounts never count.
        Decimal mostNegative(0);
        for (const QVTLineItem *other : others) {
            // For example, with -20 and -30 on accounts of role 2 and -50 on one of another role,
            // the -30 wins, because the -50 is skipped before amounts are compared.
            const QVTAccount *account = other->account();
            if (!account || account->accountRole() != 2)
                continue;
            const Decimal amount = other->accountAmount();
            if (amount < mostNegative) {
                mostNegative = amount;
                candidate = account;
            }
        }
    }
    const auto *category = dynamic_cast<const QVTCategory *>(candidate);
    return category ? category->color() : QColor();
}

// ---- keys -------------------------------------------------------------------------

namespace {

// Taking the getter as a template argument makes each instance a plain function that can be
// registered for a key without a wrapper per column. A missing decimal becomes an invalid variant.
template <OptionalDecimal (*Getter)(const QVTLineItem &)>
QVariant decimalKey(const QVTLineItem &lineItem)
{
    const OptionalDecimal value = Getter(lineItem);
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <QString (*Getter)(const QVTLineItem &)>
QVariant stringKey(const QVTLineItem &lineItem)
{
    const QString value = Getter(lineItem);
    // Tests for null and not for empty, so an empty text still counts as a value; the picture keys
    // below treat an empty path as no value.
    return value.isNull() ? QVariant() : QVariant(value);
}

QVariant canEditCategoryKey(const QVTLineItem &lineItem)
{
    return canEditFullyQualifiedCategoryDisplayName(lineItem);
}

QVariant colorKey(const QVTLineItem &lineItem)
{
    const QColor color = displayColor(lineItem);
    // An invalid colour would still make a valid variant, so it is turned into an invalid one for
    // readers that test the variant.
    return color.isValid() ? QVariant(color) : QVariant();
}

QVariant transactionImageKey(const QVTTransaction &transaction)
{
    const QString url = QVTTransactionFeatureDisplay::imageURL(transaction);
    return url.isEmpty() ? QVariant() : QVariant(url);
}

QVariant transactionAttachmentKey(const QVTTransaction &transaction)
{
    return QVTTransactionFeatureDisplay::hasFileAttachment(transaction);
}

QVariant lineItemImageKey(const QVTLineItem &lineItem)
{
    const QString url = imageURL(lineItem);
    return url.isEmpty() ? QVariant() : QVariant(url);
}

// One row per key that takes a decimal, tying it to the functions that check and store it.
struct DecimalField
{
    const char *key;
    // Null: the value is taken as typed.
    bool (*validate)(const QVTLineItem &, OptionalDecimal *, Error *);
    void (*set)(QVTLineItem &, const OptionalDecimal &);
};

// Unlike in DecimalField, the validator is required here: validateValueForKey calls it without
// testing for null.
struct TextField
{
    const char *key;
    bool (*validate)(const QVTLineItem &, QString *, Error *);
    void (*set)(QVTLineItem &, const QString &);
};

// A row here makes a key settable and checkable but not readable. A new column also needs its
// getter in registerDisplayKeys, and its dependencies in keyPathsForValuesAffecting if views are
// to follow changes.
constexpr DecimalField kDecimalFields[] = {
    {"accountCreditAmount", validateAccountCreditAmount, setAccountCreditAmount},
    {"accountDebitAmount", validateAccountDebitAmount, setAccountDebitAmount},
    {"securitySharesIn", nullptr, setSecuritySharesIn},
    {"securitySharesOut", nullptr, setSecuritySharesOut},
    {"transactionExchangeAmount", validateTransactionExchangeAmount, setTransactionExchangeAmount},
    {"accountExchangeRate", validateAccountExchangeRate, setAccountExchangeRate},
};

constexpr TextField kTextFields[] = {
    {"securitySymbol", validateSecuritySymbol, setSecuritySymbol},
    {"fullyQualifiedAccountDisplayName", validateFullyQualifiedAccountDisplayName, setFullyQualifiedAccountDisplayName},
    {"fullyQualifiedCategoryDisplayName", validateFullyQualifiedCategoryDisplayName,
     setFullyQualifiedCategoryDisplayName},
};

// Serves the choice of error message alone: a key listed here is reported as read-only, one
// missing from here and from both tables as unknown.
constexpr const char *kReadOnlyKeys[] = {"canEditFullyQualifiedCategoryDisplayName", "imageURL", "displayImage",
                                        "displayColor"};

// The match is exact, case included. Null means the key belongs to another table, which lets
// callers try the tables one after the other.
template <typename Field, std::size_t N>
const Field *fieldNamed(const Field (&fields)[N], const QString &key)
{
    for (const Field &field : fields)
        if (key == QLatin1String(field.key))
            return &field;
    return nullptr;
}

Error keyError(int code, const QString &description)
{
    return Error(QString::fromLatin1(kQVTDisplayKeyErrorDomain), code, description);
}

// A field that cannot be set by key: unknown or read-only.
Error unsettableKeyError(const QString &key)
{
    for (const char *readOnly : kReadOnlyKeys)
        if (key == QLatin1String(readOnly))
            return keyError(QVTDisplayKeyReadOnly, QStringLiteral("The line item's “%1” cannot be set").arg(key));
    return keyError(QVTDisplayKeyUnknown, QStringLiteral("“%1” is not a display key of line items").arg(key));
}

bool isNil(const QVariant &value)
{
    // Treats an invalid variant and a null one alike, so clearing a field works with either.
    return !value.isValid() || value.isNull();
}

// Decimal, decimal text or an integer; nil and empty text are nil. Never
// a floating-point number: an amount must arrive exact.
bool readDecimal(const QVariant &value, OptionalDecimal *out)
{
    if (isNil(value)) {
        out->reset();
        return true;
    }
    // Starting from not-a-number makes refusal the default: a type that no case accepts reaches
    // the final test unchanged and fails. So a text " 12.50 " gives 12.50 and an integer 7 gives
    // 7, while a double 12.5 is refused.
    Decimal decimal = Decimal::notANumber();
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            out->reset();
            return true;
        }
        decimal = Decimal::fromString(text);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        decimal = Decimal(std::int64_t(value.toLongLong()));
        break;
    default:
        // A variant that already holds a Decimal is taken as it is; it is matched here because its
        // type id is no constant that a case label could name.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            decimal = value.value<Decimal>();
        break;
    }
    if (decimal.isNaN())
        return false;
    *out = decimal;
    return true;
}

bool readText(const QVariant &value, QString *out)
{
    if (isNil(value)) {
        *out = QString();
        return true;
    }
    // Nothing is converted, so a number 5 is refused and does not become the text "5". The output
    // is left untouched in that case.
    if (value.typeId() != QMetaType::QString)
        return false;
    *out = value.toString();
    return true;
}

QVariant decimalVariant(const OptionalDecimal &value)
{
    // Packs a decimal in the same form decimalKey answers, so a validated value looks like one
    // read by key.
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

void registerDisplayKeys()
{
    // The flag makes repeated calls, even from several threads, register the keys once.
    static std::once_flag once;
    std::call_once(once, [] {
        using LineItemKeys = QVTDerivedKeys<QVTLineItem>;
        LineItemKeys::add(QStringLiteral("accountCreditAmount"), decimalKey<accountCreditAmount>);
        LineItemKeys::add(QStringLiteral("accountDebitAmount"), decimalKey<accountDebitAmount>);
        LineItemKeys::add(QStringLiteral("securitySharesIn"), decimalKey<securitySharesIn>);
        LineItemKeys::add(QStringLiteral("securitySharesOut"), decimalKey<securitySharesOut>);
        LineItemKeys::add(QStringLiteral("transactionExchangeAmount"), decimalKey<transactionExchangeAmount>);
        LineItemKeys::add(QStringLiteral("accountExchangeRate"), decimalKey<accountExchangeRate>);
        LineItemKeys::add(QStringLiteral("securitySymbol"), stringKey<securitySymbol>);
        LineItemKeys::add(QStringLiteral("fullyQualifiedAccountDisplayName"), stringKey<fullyQualifiedAccountDisplayName>);
        LineItemKeys::add(QStringLiteral("fullyQualifiedCategoryDisplayName"), stringKey<fullyQualifiedCategoryDisplayName>);
        LineItemKeys::add(QStringLiteral("canEditFullyQualifiedCategoryDisplayName"), canEditCategoryKey);
        LineItemKeys::add(QStringLiteral("imageURL"), lineItemImageKey);
        LineItemKeys::add(QStringLiteral("displayColor"), colorKey);

        // Transactions have a key of the same name as line items, but it gives the transaction's
        // own picture without looking at the other side's category.
        QVTDerivedKeys<QVTTransaction>::add(QStringLiteral("imageURL"), transactionImageKey);
        QVTDerivedKeys<QVTTransaction>::add(QStringLiteral("hasFileAttachment"), transactionAttachmentKey);
    });
}

// Unpacks the variant, runs the field's validator and packs the result back into the same variant.
// For accountDebitAmount the text "40" is read as the decimal 40, checked as -40 and returned as
// the decimal 40, no longer as text. On a refusal the variant keeps what was typed. A null pointer
// is treated as a nil value.
bool validateValueForKey(QVTLineItem &lineItem, const QString &key, QVariant *value, Error *error)
{
    const QVariant typed = value ? *value : QVariant();
    if (const DecimalField *field = fieldNamed(kDecimalFields, key)) {
        OptionalDecimal decimal;
        if (!readDecimal(typed, &decimal)) {
            mirvo::setError(error, keyError(QVTDisplayKeyValueType,
                                            QStringLiteral("“%1” takes a decimal number").arg(key)));
            return false;
        }
        // Share counts have no validator, so for them being a readable decimal is enough.
        if (field->validate && !field->validate(lineItem, &decimal, error))
            return false;
        if (value)
            *value = decimalVariant(decimal);
        return true;
    }
    if (const TextField *field = fieldNamed(kTextFields, key)) {
        QString text;
        if (!readText(typed, &text)) {
            mirvo::setError(error, keyError(QVTDisplayKeyValueType, QStringLiteral("“%1” takes a text").arg(key)));
            return false;
        }
        if (!field->validate(lineItem, &text, error))
            return false;
        if (value)
            *value = text.isNull() ? QVariant() : QVariant(text);
        return true;
    }
    mirvo::setError(error, unsettableKeyError(key));
    return false;
}

// Has no way to report a refusal: a value of the wrong type or an unsettable key is just logged,
// and a setter whose own check fails does nothing. Callers who need the reason ask
// validateValueForKey first and pass on the value it returns.
void setValueForKey(QVTLineItem &lineItem, const QString &key, const QVariant &value)
{
    if (const DecimalField *field = fieldNamed(kDecimalFields, key)) {
        OptionalDecimal decimal;
        if (readDecimal(value, &decimal))
            field->set(lineItem, decimal);
        else
            qCWarning(qvtfLogCategory) << "not a decimal number for" << key << value;
        return;
    }
    if (const TextField *field = fieldNamed(kTextFields, key)) {
        QString text;
        if (readText(value, &text))
            field->set(lineItem, text);
        else
            qCWarning(qvtfLogCategory) << "not a text for" << key << value;
        return;
    }
    qCWarning(qvtfLogCategory).noquote() << unsettableKeyError(key).localizedDescription();
}

// Names the model values whose change makes a display key out of date; the withdrawal and deposit
// columns, for instance, both follow accountAmount. The table is built on first use and shared
// after that.
QStringList keyPathsForValuesAffecting(const QString &key)
{
    static const QHash<QString, QStringList> affecting = {
        {QStringLiteral("accountCreditAmount"), {QStringLiteral("accountAmount")}},
        {QStringLiteral("accountDebitAmount"), {QStringLiteral("accountAmount")}},
        {QStringLiteral("securitySharesIn"), {QStringLiteral("securityShares")}},
        {QStringLiteral("securitySharesOut"), {QStringLiteral("securityShares")}},
        {QStringLiteral("transactionExchangeAmount"), {QStringLiteral("transactionAmount")}},
        {QStringLiteral("accountExchangeRate"), {QStringLiteral("exchangeRate")}},
        {QStringLiteral("securitySymbol"), {QStringLiteral("security.symbol"), QStringLiteral("security.name")}},
        {QStringLiteral("fullyQualifiedAccountDisplayName"), {QStringLiteral("account")}},
        {QStringLiteral("fullyQualifiedCategoryDisplayName"), {QStringLiteral("orderedSiblingLineItems")}},
        {QStringLiteral("canEditFullyQualifiedCategoryDisplayName"), {QStringLiteral("orderedSiblingLineItems")}},
        {QStringLiteral("imageURL"),
         {QStringLiteral("transaction.orderedLineItems"), QStringLiteral("transaction.fileAttachment.useAsDisplayImage")}},
        {QStringLiteral("displayImage"),
         {QStringLiteral("transaction.orderedLineItems"), QStringLiteral("transaction.fileAttachment.useAsDisplayImage")}},
        {QStringLiteral("displayColor"), {}},
    };
    // An unknown key gives an empty list, the same answer as displayColor, so an empty list does
    // not tell whether the key exists.
    return affecting.value(key);
}

} // namespace QVTLineItemFeatureDisplay
