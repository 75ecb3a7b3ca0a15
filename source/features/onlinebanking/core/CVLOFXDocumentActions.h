#pragma once

#include <QList>
#include <QVariantMap>

class QVTAccountsPackage;
class QVTPrimaryAccount;
namespace mirvo {
class ManagedObjectContext;
}

// What the document's online-banking commands decide before a window opens:
// the user information a set-up starts with, and which accounts a download
// of all takes. The windows and the connect controller do the rest.
class CVLOFXDocumentActions
{
public:
    CVLOFXDocumentActions() = delete;

    // "requestType" and "accountTypeString" of the account's type, put over
    // what an earlier set-up of the document left in `usersAccountInfo`.
    static QVariantMap usersAccountInfoForSetup(const QVTPrimaryAccount &account, QVariantMap usersAccountInfo);

    // Every account with a valid set-up, in the fetch's order; records whose
    // account is gone are left out.
    static QList<QVTPrimaryAccount *> accountsForDownloadOfAll(mirvo::ManagedObjectContext *context);

    // The document's OFX client id: the unique id of its attributes record
    // (made when it has none); a document whose settings hold the id an
    // earlier build made ("OFXClientUID") goes on sending that one.
    static QString clientUIDForPackage(QVTAccountsPackage *package);

    // The commands' enabling: switching off and downloading one account need
    // an account with settings; the download of all needs an active source
    // account with settings.
    static bool accountHasOnlineBanking(const QVTPrimaryAccount *account);
    static bool canDownloadAll(mirvo::ManagedObjectContext *context);
};
