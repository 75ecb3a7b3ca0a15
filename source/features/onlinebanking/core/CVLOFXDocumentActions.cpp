/*
 * Answers questions from the document's records without changing the ones it reads for accounts.
 * The account queries start from OFXSettings records and follow each to its primary account, so an
 * account without such a record plays no part. The client id is looked up in the package settings
 * first and in the document attributes after that.
 */
#include "CVLOFXDocumentActions.h"

#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "predicate/Predicate.h"

// The map is a copy, so the caller's own stays as it was and must be replaced with the returned
// one.
QVariantMap CVLOFXDocumentActions::usersAccountInfoForSetup(const QVTPrimaryAccount &account,
                                                           QVariantMap usersAccountInfo)
{
    usersAccountInfo.insert(QStringLiteral("requestType"),
                            CVLOFXSetupAccountTypes::statementRequestTypeForAccount(account));
    const QString typeText = CVLOFXSetupAccountTypes::accountTypeAsStringForAccount(account);
    // A null type text removes the key; otherwise the text of a previously chosen account type
    // would remain in the map.
    if (typeText.isNull())
        usersAccountInfo.remove(QStringLiteral("accountTypeString"));
    else
        usersAccountInfo.insert(QStringLiteral("accountTypeString"), typeText);
    return usersAccountInfo;
}

QList<QVTPrimaryAccount *> CVLOFXDocumentActions::accountsForDownloadOfAll(mirvo::ManagedObjectContext *context)
{
    QList<QVTPrimaryAccount *> accounts;
    if (!context)
        return accounts;
    const mirvo::FetchRequest request(QString::fromLatin1(OFXSettings::kEntityName),
                                      mirvo::Predicate::parse(QStringLiteral("validSetup == 1")));
    mirvo::Error error;
    for (mirvo::ManagedObject *object : context->executeFetchRequest(request, &error)) {
        auto *settings = dynamic_cast<OFXSettings *>(object);
        // An object of another class casts to null and is skipped like a record without an
        // account. Accounts are not deduplicated: two records naming one account list it twice.
        if (QVTPrimaryAccount *account = settings ? settings->primaryAccount() : nullptr)
            accounts.append(account);
    }
    return accounts;
}

bool CVLOFXDocumentActions::accountHasOnlineBanking(const QVTPrimaryAccount *account)
{
    return account && OFXSettings::recordForAccount(account) != nullptr;
}

bool CVLOFXDocumentActions::canDownloadAll(mirvo::ManagedObjectContext *context)
{
    if (!context)
        return false;
    // No validSetup condition here: one settings record of an account that is not hidden is
    // enough, and the loop stops at the first.
    const mirvo::FetchRequest request(QString::fromLatin1(OFXSettings::kEntityName));
    mirvo::Error error;
    for (mirvo::ManagedObject *object : context->executeFetchRequest(request, &error)) {
        auto *settings = dynamic_cast<OFXSettings *>(object);
        QVTPrimaryAccount *account = settings ? settings->primaryAccount() : nullptr;
        if (account && !account->isHidden())
            return true;
    }
    return false;
}

QString CVLOFXDocumentActions::clientUIDForPackage(QVTAccountsPackage *package)
{
    if (!package || !package->managedObjectContext())
        return QString();
    // Earlier builds kept an id of their own in the settings: the banks that
    // asked for one know the document by it.
    const QString earlier = package->settingsObjectForKey(QStringLiteral("OFXClientUID")).toString();
    // An empty stored id counts as none, so the lookup goes on to the attributes record.
    if (!earlier.isEmpty())
        return earlier;
    const mirvo::ManagedObject *attributes = qvtDocumentAttributes(package);
    return attributes ? attributes->stringValue(QStringLiteral("uniqueID")) : QString();
}
