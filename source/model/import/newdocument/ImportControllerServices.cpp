/*
 * Stateless helpers that prepare imported items and hand them to an account. The distribution kind
 * is narrowed first, then the securities an item names are made, and only then is the item
 * inserted, because insertion looks securities up and never makes them. The new objects go into
 * the context of the account passed in.
 */
#include "ImportControllerServices.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportLogging.h"
#include "QVTPrimaryAccountImport.h"

#include "base/QVTFAssertionHandler.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

namespace ImportControllerServices {

qint32 securityDistributionFromImportDistribution(qint32 importDistribution)
{
    return importDistribution >= 1 && importDistribution <= 3 ? importDistribution : 0;
}

void createSecurityEntitiesFromImportedTransactionDictionaries(const QList<QVariantMap> &dictionaries,
                                                               QVTPrimaryAccount &account)
{
    // An account outside any package has nowhere to put securities, so nothing is made.
    QVTAccountsPackage *package = account.accountsPackage();
    if (!package)
        return;
    for (const QVariantMap &dictionary : dictionaries) {
        const QString symbol = dictionary.value(QVTImportKey::symbol).toString();
        const QString name = dictionary.value(QVTImportKey::securityName).toString();
        mirvo::Error error;
        QVTSecurity *made = nullptr;
        if (!symbol.isEmpty()) {
            // The lookup runs again for each dictionary, so two items with the same new symbol
            // make one security: the second finds what the first inserted.
            if (package->securityWithSymbol(symbol))
                continue;
            made = package->insertNewSecurity(name, symbol, account.currency(), &error);
        } else if (!name.isEmpty()) {
            if (package->securityWithName(name))
                continue;
            made = package->insertNewSecurity(name, QString(), account.currency(), &error);
        } else {
            continue;
        }
        // A refused security is only logged, and the loop goes on with the next dictionary.
        if (!made)
            qCInfo(qvtImportLog).noquote()
                << QStringLiteral("error inserting security, error is %1").arg(error.localizedDescription());
    }
}

void insertTransactionFromImportDictionary(const QVariantMap &dictionary, QVTPrimaryAccount *account,
                                           QVTImportCachedAccounts &cachedAccounts)
{
    if (!account) {
        QVTFAssertionHandler::customHandler()->handleFailureInFunction(
            QStringLiteral("insertTransactionFromImportDictionary"), QStringLiteral("source/controllers/ImportController"),
            __LINE__, QStringLiteral("account can't be nil!"));
        // The handler may return, and the account is dereferenced below.
        return;
    }
    QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(*account, dictionary, cachedAccounts);
}

} // namespace ImportControllerServices
