/*
 * Builds the error for an account that cannot be found, with a description, a reason and a
 * suggestion that names the account to use.
 */
#include "transactiontemplates/QVTScheduleMatchHydrationError.h"

#include "primary/QVTAccountModelErrors.h"

using namespace mirvo;

Error qvtMakeErrorInvalidScheduleMatchFromTransactionHydrationForAccountName(const QString &accountName)
{
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(kLocalizedDescriptionKey), qvtLocalizedString(QStringLiteral("Account Not Found.")));
    userInfo.insert(QString::fromLatin1(kLocalizedFailureReasonErrorKey),
                    qvtLocalizedString(QStringLiteral("An account matching the original could not be found.")));
    // The name is filled in after translation, so the translated sentence must keep "%@".
    // QString::arg does not recognise that marker, hence replace: "Cash" gives "an account named
    // Cash."
    userInfo.insert(QString::fromLatin1(kLocalizedRecoverySuggestionErrorKey),
                    qvtLocalizedString(QStringLiteral("Try inserting the transactions into an account named %@."))
                        .replace(QStringLiteral("%@"), accountName));
    return Error(QString::fromLatin1(kQVTScheduleMatchHydrationErrorDomain), QVTScheduleMatchHydrationAccountNotFound,
                 userInfo);
}
