#pragma once

#include "core/Error.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

class QVTPrimaryAccount;

// Writes a finished set-up of the set-up window into the account's
// records: the OFX settings (server, routing or broker id, institution,
// user, account number, request type, valid flag), the client-id flag in the
// import attributes and the password in the keychain item under the
// settings' key. Nothing is saved to the store; the document's autosave
// writes the change.
class CVLOFXSetupAccountWriter
{
public:
    CVLOFXSetupAccountWriter() = delete;

    // `foundAccount`: the institution's account ("ACCTID", "BANKID",
    // "BROKERID", "INTU.BROKERID"); `institutionDetails`: the directory's
    // detail fields ("ProviderURL", "FID", "Org"); `usersAccountInfo`: the
    // window's "username", "password" and "clientIDRequired". A password
    // that the keychain refuses fails the save with the error.
    static bool saveAccountInfo(QVTPrimaryAccount *account, const QVariantMap &foundAccount,
                                const QVariantMap &institutionDetails, const QVariantMap &usersAccountInfo,
                                const QDateTime &now, mirvo::Error *error);

    // "BANKID", else "BROKERID", else "INTU.BROKERID"; null with none.
    static QString bankIDOfFoundAccount(const QVariantMap &foundAccount);

    // Switching off: the account's settings record goes from its context;
    // the keychain item and the import attributes stay. False when the
    // account had none.
    static bool disableOnlineBanking(QVTPrimaryAccount *account);
};
