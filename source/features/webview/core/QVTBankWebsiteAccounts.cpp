/*
 * Supplies two choices to the bank browser: an application name derived from a user default, and
 * the account that fits a site. Neither function changes the site, the accounts or the default.
 */
#include "QVTBankWebsiteAccounts.h"

#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTWebsiteInfo.h"

#include "defaults/UserDefaults.h"

namespace QVTBankWebsite {

QString applicationNameForIdentifierType(qint64 type)
{
    return type != 0 ? QStringLiteral("Version/5 Safari/533.16") : QStringLiteral("Version/4 Mirvo/533.16");
}

QString applicationName()
{
    // An unset default must be told apart from a stored 0: read as a plain number both would be 0,
    // but unset counts as 1.
    const QVariant value =
        mirvo::UserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(kQVTWebBrowserUserAgentIdentifierTypeKey));
    return applicationNameForIdentifierType(value.isValid() ? value.toLongLong() : 1);
}

QVTPrimaryAccount *bestMatchingPrimaryAccount(const QVTWebsiteInfo *site, const QList<QVTPrimaryAccount *> &accounts)
{
    // Two empty texts are equal, so without this a site with no address could match an account
    // that has none.
    if (!site || site->websiteURLText().isEmpty())
        return nullptr;
    for (QVTPrimaryAccount *account : accounts)
        if (account && account->bankWebSiteURLText() == site->websiteURLText()
            && (account->name() == site->name() || account->bankName() == site->name()))
            return account;
    return nullptr;
}

} // namespace QVTBankWebsite
