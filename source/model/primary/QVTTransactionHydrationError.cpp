/*
 * Builds the error for a currency mismatch, with its description, reason and suggestion already
 * localized in the user info.
 */
#include "primary/QVTTransactionHydrationError.h"

#include "primary/QVTAccountModelErrors.h"

using namespace mirvo;

Error qvtMakeErrorInvalidTransactionHydrationForSecurityCurrency(const QString &securityCurrencyCode,
                                                                 const QString &accountCurrencyCode)
{
    Q_UNUSED(accountCurrencyCode); // the texts name the currency the account would need
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(kLocalizedDescriptionKey),
                    qvtLocalizedString(QStringLiteral("Account and Security Currencies Do Not Match.")));
    userInfo.insert(QString::fromLatin1(kLocalizedFailureReasonErrorKey),
                    qvtLocalizedString(QStringLiteral("The currencies of the securities must be the same.")));
    // The text is looked up with %@ still in it, since the lookup key must be the same for every
    // currency; the code goes in afterwards. With "USD" the untranslated text ends in "an account
    // with USD currency."
    userInfo.insert(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey),
                    qvtLocalizedString(QStringLiteral("Try inserting the transactions into an account with %@ currency."))
                        .replace(QStringLiteral("%@"), securityCurrencyCode));
    return Error(QString::fromLatin1(kQVTTransactionHydrationErrorDomain),
                 QVTTransactionHydrationSecurityCurrencyMismatch, userInfo);
}
