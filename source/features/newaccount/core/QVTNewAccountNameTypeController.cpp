/*
 * Puts the account of the assistant's first step into the scratch package and names the step its
 * type number leads to. The work on the package is in next, which leaves the inserted account in
 * the setup info for the later steps; the other two functions depend on nothing but the type
 * passed in.
 */
#include "QVTNewAccountNameTypeController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

namespace QVTNewAccountNameTypeController {

bool next(QVTNewAccountSetupInfo &info, const QString &name, qint32 type, const QVTCurrencyInfo &currencyInfo,
          mirvo::Error *error, mirvo::Error *reported)
{
    QVTAccountsPackage *scratch = info.scratchPadAccountsPackage.get();
    if (!scratch) {
        mirvo::setError(error, mirvo::Error(QStringLiteral("QVTNewAccountDomain"), 1,
                                            QStringLiteral("There is no scratch pad for the new account.")));
        return false;
    }
    // Looked up by code before inserting, so a second pass through the step finds the currency of
    // the first.
    QVTCurrency *currency = scratch->currencyForCurrencyCode(currencyInfo.code);
    if (!currency)
        currency = scratch->insertNewCurrency(currencyInfo.code, currencyInfo.name, currencyInfo.symbol, reported);
    if (info.scratchPadAccount) {
        // Back to the first step and on again: the account is made anew.
        scratch->deletePrimaryAccount(info.scratchPadAccount, reported);
        // Cleared before the insertion below, so that if it fails the setup info holds no account
        // instead of a pointer to the deleted one.
        info.scratchPadAccount = nullptr;
    }
    QVTPrimaryAccount *account = scratch->insertNewPrimaryAccount(name, type, currency, error);
    if (!account)
        return false;
    info.scratchPadAccount = account;
    return true;
}

QString nextStepClassName(qint32 type)
{
    switch (type) {
    case 2:
    case 12:
        return QStringLiteral("QVTNewAccountSetInterestRateViewController");
    case 10:
        return QStringLiteral("QVTNewAccountLoanSettingsViewController");
    default:
        return QStringLiteral("QVTNewAccountFIListViewController");
    }
}

QString interestRateExplanationText(qint32 type)
{
    return type == 2 ? qvtLocalizedString(QStringLiteral("What is the interest rate for this credit card?"))
                     : qvtLocalizedString(QStringLiteral("What is the interest rate for this account?"));
}

} // namespace QVTNewAccountNameTypeController
