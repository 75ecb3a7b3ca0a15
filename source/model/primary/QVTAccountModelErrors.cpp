/*
 * Turns a broken rule about accounts, transactions, securities or packages into an Error holding a
 * code and translated texts for the user. A factory usually gathers the unique IDs of the objects
 * involved, picks the words for an account or a category, fills translated templates and hands the
 * result to modelError, which builds the info map. Nothing is kept between calls, and the
 * factories only read the objects they are given. Codes are not unique: an invalid name, an empty
 * name, a missing date and two security errors share 1, so a caller that must tell them apart
 * needs more than the code.
 */
#include "primary/QVTAccountModelErrors.h"

#include "primary/QVTAccount.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "locale/TranslationKeys.h"

using namespace mirvo;

QString qvtLocalizedString(const QString &english)
{
    // The English text is itself the lookup key, so rewording it in a factory also changes which
    // translation is found. The UTF-8 bytes are a temporary that lasts until this statement ends.
    return mirvo::translatedText("Localizable", english.toUtf8().constData());
}

// Carries a bare code in a domain of its own, with no texts or IDs, so equal numbers here and in
// modelError mean different errors.
Error qvtMakeInternalError(int code)
{
    return Error(QString::fromLatin1(kQVTInternalErrorDomain), code);
}

namespace {

QString L(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Lets a factory write its texts as a braced list in the order description, reason, suggestion.
// Trailing ones may be left off; a skipped middle one is passed as an empty QString.
struct Texts
{
    Texts(QString d, QString r = QString(), QString s = QString())
        : description(std::move(d)), reason(std::move(r)), suggestion(std::move(s))
    {
    }
    QString description;
    QString reason;
    QString suggestion;
};

// Empty texts get no key at all, so a reader of the info map finds the entry missing rather than
// blank.
Error modelError(int code, const Texts &texts, const QVariantMap &ids = {})
{
    QVariantMap info = ids;
    if (!texts.description.isEmpty())
        info.insert(QString::fromLatin1(kLocalizedDescriptionKey), texts.description);
    if (!texts.reason.isEmpty())
        info.insert(QString::fromLatin1(kLocalizedFailureReasonErrorKey), texts.reason);
    if (!texts.suggestion.isEmpty())
        info.insert(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey), texts.suggestion);
    return Error(QString::fromLatin1(kQVTAccountModelErrorsDomain), code, info);
}

// Stores the identifier rather than the pointer, so the error does not depend on the object's
// lifetime. A null object or an empty ID adds nothing.
void addId(QVariantMap &ids, const char *key, const QVTModelObject *object)
{
    if (object && !object->uniqueID().isEmpty())
        ids.insert(QString::fromLatin1(key), object->uniqueID());
}

// Fills "%@" and "%d" placeholders in order; the arguments are never
// scanned again, so a name holding "%@" stays as it is.
QString format(const QString &text, const QStringList &args)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()
            && (text[i + 1] == QLatin1Char('@') || text[i + 1] == QLatin1Char('d'))) {
            // A placeholder without an argument vanishes from the text, and surplus arguments are
            // ignored. Numbered forms such as "%1$@" are not recognised, so a translation must
            // keep the English order of placeholders.
            if (next < args.size())
                out += args[next];
            ++next;
            // Steps over the character after the percent sign; the loop's own increment steps over
            // the sign.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Translates before filling: the lookup needs the bare template, not one that already holds a
// user's account name.
QString F(const char *english, const QStringList &args)
{
    return format(L(english), args);
}

// Null counts as not a category, so kindOf words a missing account as "account".
bool isCategory(const QVTAccount *account)
{
    return account && account->isCategory();
}

QString kindOf(const QVTAccount *account)
{
    return isCategory(account) ? L("category") : L("account");
}

} // namespace

Error qvtMakeErrorInvaidParentAccount(const QVTAccount *parent, const QVTAccount *account)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsParentAccountKey, parent);
    addId(ids, kQVTAccountModelErrorsAccountKey, account);
    const QString name = account ? account->name() : QString();
    // The kind word comes from the account being moved, not from the parent. Moving category
    // "Food" under "Dining" gives: Invalid parent category "Dining".
    return modelError(3,
                      {F("Invalid parent %@ \"%@\"", {kindOf(account), parent ? parent->name() : QString()}),
                       F("\"%@\" cannot be a child of itself", {name}),
                       F("The %@ \"%@\" cannot be made a child of itself.", {kindOf(account), name})},
                      ids);
}

Error qvtMakeErrorNonUniqueAccountName(const QString &name, const QVTAccount *account, bool global)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsAccountKey, account);
    // With no account yet, as for a new one, the kind is unknown and the wording covers both.
    const QString kind = account ? kindOf(account) : L("account or category");
    const QString plural = isCategory(account) ? L("categories") : L("accounts and categories");
    const QString suggestion =
        global ? F("All %@ must have unique names.  Please rename this %@ to be unique.", {plural, kind})
               : F("The name you entered matches the name of an existing %@.  Please rename this %@ to be unique.",
                   {kind, kind});
    return modelError(2, {F("Invalid %@ name \"%@\"", {kind, name}), QString(), suggestion}, ids);
}

// The name is passed separately because the rejected text need not be the one the account stores.
Error qvtMakeErrorInvalidAccountName(const QString &name, const QVTAccount *account)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsAccountKey, account);
    const QString plural = isCategory(account) ? L("categories") : L("accounts");
    return modelError(1,
                      {F("Invalid %@ name \"%@\"", {kindOf(account), name}), QString(),
                       F("Names of %@ can not contain colons (:). Please use a name that does not contain a colon.",
                         {plural})},
                      ids);
}

Error qvtMakeErrorEmptyAccountName(const QString &, const QVTAccount *account)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsAccountKey, account);
    const QString plural = isCategory(account) ? L("categories") : L("accounts");
    return modelError(1,
                      {F("Empty %@ name", {kindOf(account)}), QString(),
                       F("All %@ must have a name. Please enter a name for this %@.", {plural, kindOf(account)})},
                      ids);
}

Error qvtMakeErrorNilDateForTransaction(const QVTTransaction *transaction)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsAccountKey, transaction);
    return modelError(1,
                      {F("Empty %@ date", {L("transaction")}), QString(),
                       F("All %@ must have a date. Please enter a date for this %@.",
                         {L("transactions"), L("transaction")})},
                      ids);
}

Error qvtMakeErrorSecurityAccountMismatch(const QVTSecurity *, const QVTAccount *account,
                                          const QString &accountTypeDisplayName)
{
    // The whole "or" is the condition: a category, or an empty type name, gives "Category". A null
    // account with the type name "Checking" gives "Checking".
    const QString kind = isCategory(account) || accountTypeDisplayName.isEmpty() ? QStringLiteral("Category")
                                                                                  : accountTypeDisplayName;
    return modelError(6, {F("%@ accounts can not trade securities in Mirvo.", {kind})});
}

Error qvtMakeErrorSecurityTransactionTypeMismatch(const QVTSecurity *, const QVTTransactionType *transactionType)
{
    return modelError(6, {F("%@ transaction types can not have a security.",
                            {transactionType ? transactionType->localizedName() : QString()})});
}

Error qvtMakeErrorSecurityCurrencyMismatch(const QVTSecurity *security, const QVTCurrency *currency)
{
    QString securityName;
    QString securityCurrency;
    if (security) {
        // The symbol is preferred, and the name stands in when the symbol is empty.
        securityName = security->symbol().isEmpty() ? security->name() : security->symbol();
        // The cast yields null for an unset relationship, which leaves the currency name blank in
        // the message.
        if (auto *c = dynamic_cast<QVTCurrency *>(security->toOne(QStringLiteral("currency"))))
            securityCurrency = c->name();
    }
    // Arguments run: required currency, security, the security's own currency. With USD, ABC and
    // EUR the text ends "in the currency USD, ABC is traded in the currency EUR."
    return modelError(5, {F("Securities for this account must be traded in the currency %@, %@ is traded in the "
                            "currency %@.",
                            {currency ? currency->name() : QString(), securityName, securityCurrency})});
}

Error qvtMakeErrorCantDeleteSecurity(const QVTSecurity *security)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsSecurityKey, security);
    return modelError(1,
                      {L("Can not delete security"), QString(),
                       L("Delete any transactions using this security and try again.")},
                      ids);
}

Error qvtMakeErrorInvalidSecuritySymbol(const QString &, const QVTSecurity *security)
{
    QVariantMap ids;
    addId(ids, kQVTAccountModelErrorsSecurityKey, security);
    return modelError(1,
                      {L("Invalid security symbol"), QString(),
                       F("All %@ must have a unique symbol. Please enter a different symbol for this %@.",
                         {L("securities"), L("security")})},
                      ids);
}

Error qvtMakeErrorInvalidPasswordForPackageAtURL(const QString &packagePath)
{
    // The path appears in the failure reason, and no IDs are attached since no model object is
    // involved.
    return modelError(4, {L("Invalid Password"), F("The password for the file at %@ is invalid", {packagePath}),
                          L("Try re-entering your password.")});
}
