#pragma once

#include "core/Error.h"
#include "store/ManagedObject.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace mirvo {
class ManagedObjectContext;
class ObjectModel;
} // namespace mirvo

class QVTPrimaryAccount;

// One source account's direct-download set-up: where the institution's
// server is, who the user is there and which account number to ask for. It
// points to its account by the account's unique id; the password itself is
// in the keychain, under the record's `keychainKey`.
class OFXSettings : public mirvo::ManagedObject
{
public:
    static constexpr auto kEntityName = "OFXSettings";

    static void declareEntity(mirvo::ObjectModel &model);
    static void registerClass(mirvo::ObjectModel &model);

    static OFXSettings *insertNewObject(mirvo::ManagedObjectContext *context);
    // The record whose accountID is the account's unique id, or null.
    static OFXSettings *recordForAccount(const QVTPrimaryAccount *account, mirvo::Error *error = nullptr);
    static OFXSettings *recordForAccountCreatingIfNeeded(QVTPrimaryAccount *account, mirvo::Error *error = nullptr);

    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    void setAccountID(const QString &id) { setStringValue(QStringLiteral("accountID"), id); }
    // Binds the record to the account's unique id; an account without one
    // leaves the record as it was (logged).
    void setPrimaryAccount(const QVTPrimaryAccount *account);
    QVTPrimaryAccount *primaryAccount() const;

    QByteArray serverURLData() const { return dataValue(QStringLiteral("serverURLData")); }
    void setServerURLData(const QByteArray &data) { setDataValue(QStringLiteral("serverURLData"), data); }
    // The server address unarchived from serverURLData; empty when there is
    // none or it does not read. No URL empties serverURLData.
    QUrl serverURL() const;
    void setServerURL(const QUrl &url);

    QString bankID() const { return stringValue(QStringLiteral("bankID")); }
    void setBankID(const QString &value) { setStringValue(QStringLiteral("bankID"), value); }
    QString financialInstitutionID() const { return stringValue(QStringLiteral("financialInstitutionID")); }
    void setFinancialInstitutionID(const QString &value)
    {
        setStringValue(QStringLiteral("financialInstitutionID"), value);
    }
    QString financialOrganization() const { return stringValue(QStringLiteral("financialOrganization")); }
    void setFinancialOrganization(const QString &value)
    {
        setStringValue(QStringLiteral("financialOrganization"), value);
    }
    QString username() const { return stringValue(QStringLiteral("username")); }
    void setUsername(const QString &value) { setStringValue(QStringLiteral("username"), value); }
    QString keychainKey() const { return stringValue(QStringLiteral("keychainKey")); }
    void setKeychainKey(const QString &value) { setStringValue(QStringLiteral("keychainKey"), value); }

    QByteArray accountIDData() const { return dataValue(QStringLiteral("accountIDData")); }
    void setAccountIDData(const QByteArray &data) { setDataValue(QStringLiteral("accountIDData"), data); }
    // The account number kept (as a keyed archive of a string) in
    // accountIDData; null when it is empty or does not read.
    QString accountNumber() const;
    void setAccountNumber(const QString &number);

    std::optional<qint64> statementRequestType() const { return integerValue(QStringLiteral("statementRequestType")); }
    void setStatementRequestType(std::optional<qint64> type)
    {
        setIntegerValue(QStringLiteral("statementRequestType"), type);
    }
    bool validSetup() const { return boolValue(QStringLiteral("validSetup")).value_or(false); }
    void setValidSetup(bool valid) { setBoolValue(QStringLiteral("validSetup"), valid); }

    // A password in the clear that older documents may carry. Nothing reads
    // it (passwords live in the keychain); a saved set-up empties it.
    QByteArray passwordData() const { return dataValue(QStringLiteral("passwordData")); }
    void clearPasswordData() { setDataValue(QStringLiteral("passwordData"), QByteArray()); }

    // The keychain key made at the first save of a password: the current
    // date and time in its standard text form ("2026-12-17 18:02:11 +0000").
    static QString newKeychainKey(const QDateTime &now);
    // The key a new password item gets: the date and time text and a fresh
    // UUID, so that two set-ups within one second never share an item.
    // Keys stored without the UUID stay valid.
    static QString newUniqueKeychainKey(const QDateTime &now);
};
