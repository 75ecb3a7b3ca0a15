/*
 * Turns the institution and sign-on details chosen in the assistant into stored state on one
 * account. saveOFXInfo() moves the account's import date first, then obtains the settings and
 * attributes records, fills them, and writes the keychain item before it marks the set-up valid.
 * The other two functions supply values it derives: a start date counted back from now, and a key
 * for an account that has none yet. A step that fails returns before the valid flag is set, while
 * changes already made to the account and its records stay.
 */
#include "QVTNewAccountOFXSettingsWriter.h"

#include "QVTOFXLogging.h"
#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "import/settings/AccountImportAttributes.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFCalendarInterval.h"
#include "base/StringUtils.h"
#include "keychain/QVTKeychain.h"

#include <QCoreApplication>

using mirvo::Error;

QString QVTNewAccountOFXSettingsWriter::newKeychainKey(const QDateTime &now)
{
    return OFXSettings::newKeychainKey(now) + QLatin1Char(' ') + qvtfGenerateUUIDString();
}

QDateTime QVTNewAccountOFXSettingsWriter::firstDownloadStart(QVTPrimaryAccount *account, const QDateTime &now)
{
    QVTAccountsPackage *package = account
        ? QVTAccountsPackage::accountPackageForManagedObjectContext(account->managedObjectContext())
        : nullptr;
    // A null account, or one with no package for its context, falls back to the current calendar,
    // so a date still comes back.
    const mirvo::Calendar calendar = package ? package->packageCalendar() : mirvo::Calendar::current();
    // A null account takes the short period too. With now at 15 June 2024 the result is 15 March
    // 2024, or 15 June 2023 for an account that supports security line items.
    const int months = account && account->supportsSecurityLineItems() ? 12 : 3;
    return dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, -months, now);
}

bool QVTNewAccountOFXSettingsWriter::saveOFXInfo(QVTPrimaryAccount *account, const QVTNewAccountFIInfo &institution,
                                                 const QVTOFXSetupInfo &setupInfo, const QString &clientOFXUID,
                                                 const QDateTime &now, Error *error)
{
    // Both kinds of failure, records and keychain, share one domain and code 1, so only the text
    // tells them apart.
    const auto fail = [error](const QString &text) {
        mirvo::setError(error, Error(QStringLiteral("QVTNewAccountErrorDomain"), 1, text));
        return false;
    };
    if (!account)
        return fail(QCoreApplication::translate("QVTNewAccountOFXAccountPickerViewController", "There is no account to set up."));

    account->setLastImportDate(firstDownloadStart(account, now));

    OFXSettings *settings = OFXSettings::recordForAccountCreatingIfNeeded(account, error);
    AccountImportAttributes *attributes = AccountImportAttributes::recordForAccountCreatingIfNeeded(account, error);
    if (!settings || !attributes)
        return fail(QCoreApplication::translate("QVTNewAccountOFXAccountPickerViewController",
                                                "The online banking settings of %1 could not be made.")
                        .arg(account->name()));
    // The dictionary is read only for its error, which stays in this local and does not fail the
    // save. An unreadable archive is emptied, so its old contents are given up and the client-id
    // values below can still be written.
    Error unreadable;
    attributes->settingsDictionary(&unreadable);
    if (!unreadable.isNull()) {
        qCWarning(qvtOFXLog) << "couldn't unarchive data";
        attributes->setAttributes(QByteArray());
    }
    if (!attributes->updateSettingsDictionary(
            {{QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey), institution.clientIDRequired},
             {QString::fromLatin1(AccountImportAttributes::kClientUIDKey), clientOFXUID}},
            error))
        return false;

    settings->setStatementRequestType(CVLOFXSetupAccountTypes::statementRequestTypeForAccount(*account));
    // The user's routing number wins over the institution's broker id. With both empty, the bank
    // id already in the record stays.
    if (!setupInfo.routingNumber.isEmpty())
        settings->setBankID(setupInfo.routingNumber);
    else if (!institution.brokerId.isEmpty())
        settings->setBankID(institution.brokerId);
    settings->setFinancialInstitutionID(institution.fid);
    settings->setFinancialOrganization(institution.org);
    settings->setUsername(setupInfo.username);
    // A password kept in the document by older versions is never read and
    // goes with the first save.
    settings->setDataValue(QStringLiteral("passwordData"), QByteArray());

    // An empty password leaves both the key and any stored item untouched.
    if (!setupInfo.password.isEmpty()) {
        // An existing key is kept, so saving again updates the same keychain item instead of
        // leaving an orphan behind.
        if (settings->keychainKey().isEmpty())
            settings->setKeychainKey(newKeychainKey(now));
        const QString item = QString::fromLatin1(kQVTOnlineBankingKeychainItem);
        const QString kind = QString::fromLatin1(kQVTOnlineBankingKeychainItemKind);
        const QString key = settings->keychainKey();
        const bool stored = QVTKeychain::checkForExistanceOfKeychainItem(item, kind, key)
            ? QVTKeychain::modifyKeychainItem(item, kind, key, setupInfo.password)
            : QVTKeychain::addKeychainItem(item, kind, key, setupInfo.password);
        if (!stored)
            return fail(QCoreApplication::translate("QVTNewAccountOFXAccountPickerViewController",
                                                    "The password could not be stored in the keychain."));
    }
    settings->setServerURL(institution.serverURL);
    if (!setupInfo.accountNumber.isEmpty())
        settings->setAccountNumber(setupInfo.accountNumber);
    // Set last, so the flag is reached only after the attributes update and any keychain write
    // have succeeded.
    settings->setValidSetup(true);
    return true;
}
