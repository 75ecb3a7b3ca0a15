#pragma once

#include "QVTNewAccountFIInfo.h"
#include "QVTOFXAvailableAccount.h"

#include "core/Error.h"

#include <QDateTime>
#include <QString>

class QVTPrimaryAccount;

// Writes a new account's direct-download set-up, chosen in the assistant,
// into the scratch-pad account's records: its OFX settings, its import
// attributes (client-id flag and client id), the password in the keychain
// and the first download's start: three months back, twelve for an account
// that holds securities, counted in the document's calendar.
class QVTNewAccountOFXSettingsWriter
{
public:
    QVTNewAccountOFXSettingsWriter() = delete;

    // False with the error when the records or the keychain item could not
    // be written; the password is never stored in the document.
    static bool saveOFXInfo(QVTPrimaryAccount *account, const QVTNewAccountFIInfo &institution,
                            const QVTOFXSetupInfo &setupInfo, const QString &clientOFXUID, const QDateTime &now,
                            mirvo::Error *error);

    // The start of the first download for an account of the type.
    static QDateTime firstDownloadStart(QVTPrimaryAccount *account, const QDateTime &now);

    // A new keychain key: the date and time text and a fresh UUID, so that
    // two set-ups in the same second never share an item.
    static QString newKeychainKey(const QDateTime &now);
};
