/*
 * Turns the outcome of a set-up into stored records, and removes the settings record again when
 * online banking is switched off. A save runs in a fixed order: keychain, then the two records,
 * then the import flag, then the settings fields, with the valid flag last. A failure on the way
 * returns false before the later steps run. The keychain key links the stored password to the
 * settings record, so both have to carry the same one.
 */
#include "CVLOFXSetupAccountWriter.h"

#include "QVTOFXLogging.h"
#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "import/settings/AccountImportAttributes.h"
#include "primary/QVTPrimaryAccount.h"

#include "keychain/QVTKeychain.h"
#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QUrl>

using mirvo::Error;

namespace {

Error setupWriteError(const QString &text)
{
    return Error(QStringLiteral("CVLOFXSetupControllerErrorDomain"), 1, text);
}

// Turns an empty value into a null string, so callers need only isNull() to tell that a field is
// missing or blank.
QString nonEmptyText(const QVariantMap &map, const char *key)
{
    const QString text = map.value(QLatin1String(key)).toString();
    return text.isEmpty() ? QString() : text;
}

} // namespace

QString CVLOFXSetupAccountWriter::bankIDOfFoundAccount(const QVariantMap &foundAccount)
{
    // The order is the precedence, and blank values are passed over: an empty BANKID with BROKERID
    // "77" gives "77".
    for (const char *key : {"BANKID", "BROKERID", "INTU.BROKERID"}) {
        const QString value = nonEmptyText(foundAccount, key);
        if (!value.isNull())
            return value;
    }
    return QString();
}

bool CVLOFXSetupAccountWriter::saveAccountInfo(QVTPrimaryAccount *account, const QVariantMap &foundAccount,
                                               const QVariantMap &institutionDetails,
                                               const QVariantMap &usersAccountInfo, const QDateTime &now,
                                               Error *error)
{
    if (!account) {
        mirvo::setError(error, setupWriteError(QCoreApplication::translate("CVLOFXSetupController",
                                                                           "There is no account to set up.")));
        return false;
    }
    const QString accountNumber = nonEmptyText(foundAccount, "ACCTID");
    const QString bankID = bankIDOfFoundAccount(foundAccount);
    const QUrl serverURL(institutionDetails.value(QStringLiteral("ProviderURL")).toString());
    const QString password = usersAccountInfo.value(QStringLiteral("password")).toString();

    // The password goes first: a keychain that refuses it leaves the
    // account's records as they were rather than half switched over.
    const OFXSettings *present = OFXSettings::recordForAccount(account);
    // An existing key is reused, so a new password replaces the one in the same keychain item; a
    // new key is made only when there is a password to store and no key yet.
    QString key = present ? present->keychainKey() : QString();
    if (!password.isEmpty()) {
        if (key.isEmpty())
            key = OFXSettings::newUniqueKeychainKey(now);
        const QString item = QString::fromLatin1(kQVTOnlineBankingKeychainItem);
        const QString kind = QString::fromLatin1(kQVTOnlineBankingKeychainItemKind);
        const bool stored = QVTKeychain::checkForExistanceOfKeychainItem(item, kind, key)
            ? QVTKeychain::modifyKeychainItem(item, kind, key, password)
            : QVTKeychain::addKeychainItem(item, kind, key, password);
        if (!stored) {
            mirvo::setError(error, setupWriteError(QCoreApplication::translate(
                                       "CVLOFXSetupController", "The password could not be stored in the keychain.")));
            return false;
        }
    }

    OFXSettings *settings = OFXSettings::recordForAccountCreatingIfNeeded(account, error);
    AccountImportAttributes *attributes = AccountImportAttributes::recordForAccountCreatingIfNeeded(account, error);
    // Either record may be the one that could not be had; both are needed before a field is
    // written.
    if (!settings || !attributes)
        return false;
    // The dictionary itself is not used here; the call is made to learn whether the stored data
    // can be read. Emptying has to come before the update below, or it would wipe the flag just
    // written.
    Error unreadable;
    attributes->settingsDictionary(&unreadable);
    if (!unreadable.isNull()) {
        // Unreadable attributes start over empty, as the import side does.
        qCWarning(qvtOFXLog) << "couldn't unarchive data";
        attributes->setAttributes(QByteArray());
    }
    if (!attributes->updateSettingsDictionary(
            {{QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey),
              usersAccountInfo.value(QStringLiteral("clientIDRequired")).toBool()}},
            error))
        return false;
    // Without a password and without an earlier key there is nothing to link, and the record's key
    // is left alone.
    if (!key.isEmpty())
        settings->setKeychainKey(key);

    settings->setStatementRequestType(CVLOFXSetupAccountTypes::statementRequestTypeForAccount(*account));
    // Bank id, server address and account number are written only when the set-up supplied them,
    // so earlier values survive a set-up that lacks them. Institution id, organization and user
    // name are overwritten even with empty text.
    if (!bankID.isNull())
        settings->setBankID(bankID);
    settings->setFinancialInstitutionID(institutionDetails.value(QStringLiteral("FID")).toString());
    settings->setFinancialOrganization(institutionDetails.value(QStringLiteral("Org")).toString());
    settings->setUsername(usersAccountInfo.value(QStringLiteral("username")).toString());
    settings->clearPasswordData();
    if (serverURL.isValid() && !serverURL.isEmpty())
        settings->setServerURL(serverURL);
    if (!accountNumber.isNull())
        settings->setAccountNumber(accountNumber);
    // Reached only after the steps that can fail, so a failed save does not mark the account as
    // set up. CVLOFXDocumentActions::accountsForDownloadOfAll selects by this flag.
    settings->setValidSetup(true);
    return true;
}

bool CVLOFXSetupAccountWriter::disableOnlineBanking(QVTPrimaryAccount *account)
{
    // A null account and an account without settings give the same false, and nothing is deleted.
    OFXSettings *settings = account ? OFXSettings::recordForAccount(account) : nullptr;
    if (!settings)
        return false;
    settings->managedObjectContext()->deleteObject(settings);
    return true;
}
