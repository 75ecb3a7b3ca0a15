#pragma once

#include "keychain/QVTFKeychainBackend.h"

#include <QString>
#include <QUrl>

#include <optional>

// Item names and kinds of the generic items the system keeps.
inline constexpr auto kQVTOnlineBankingKeychainItem = "Mirvo Security Keychain Item";
inline constexpr auto kQVTOnlineBankingKeychainItemKind = "Mirvo OFX Password";
inline constexpr auto kQVTSyncedDeviceKeychainItem = "Mirvo Synced Device";
inline constexpr auto kQVTSyncedDeviceKeychainItemKind = "Mirvo Synced Device Sync Key";

// Passwords remembered between sessions, kept in the user's password store
// (qvtfKeychainBackend()), never in a document. Two kinds of item:
//
// - internet passwords, found by a URL and a user name; the item holds the
//   URL's host ("server"), its path ("path", without a trailing slash), the
//   user name ("account") and "http" for the scheme "http" or "htps" for any
//   other ("protocol");
// - generic passwords, found by an item name ("item"), an item kind ("kind")
//   and a user name ("account").
//
// All four (or three) values identify an item together. Writers test for
// an item, then modify it when it exists and add one when it does not.
// Failures are logged with the store's status and reported by the result;
// the passwords themselves are never logged. Synchronous; no state.
class QVTKeychain
{
public:
    QVTKeychain() = delete;

    static bool checkForExistanceOfInternetPasswordItem(const QUrl &url, const QString &username);
    static bool addInternetPasswordItem(const QUrl &url, const QString &username, const QString &password);
    // Replaces the password of the first matching item; false when none matches.
    static bool modifyInternetPasswordItem(const QUrl &url, const QString &username, const QString &newPassword);
    // The first matching item's password; nullopt when there is none.
    static std::optional<QString> getPasswordFromInternetPasswordItem(const QUrl &url, const QString &username);
    // Deletes every matching item, stopping at the first failure; false when
    // a deletion failed or nothing matched.
    static bool deleteInternetPasswordItem(const QUrl &url, const QString &username);

    static bool checkForExistanceOfKeychainItem(const QString &itemName, const QString &itemKind,
                                                const QString &username);
    static bool addKeychainItem(const QString &itemName, const QString &itemKind, const QString &username,
                                const QString &password);
    static bool modifyKeychainItem(const QString &itemName, const QString &itemKind, const QString &username,
                                   const QString &newPassword);
    // The first matching item's password, or "" when there is none (or it
    // cannot be read). findPasswordFromKeychainItem tells the two apart.
    static QString getPasswordFromKeychainItem(const QString &itemName, const QString &itemKind,
                                               const QString &username);
    // The first matching item's password; nullopt when there is none or it
    // cannot be read. An empty password is an empty string.
    static std::optional<QString> findPasswordFromKeychainItem(const QString &itemName, const QString &itemKind,
                                                               const QString &username);
    // Deletes one matching item (the last one found); false when nothing
    // matched or the deletion failed.
    static bool deleteKeychainItem(const QString &itemName, const QString &itemKind, const QString &username);

    // The item's whole secret as text; nullopt when it cannot be read or is
    // no valid UTF-8.
    static std::optional<QString> getPasswordFromSecKeychainItemRef(const QVTFKeychainItemRef &item);

    // The attribute values that identify the items (also what the store shows).
    static QVTFKeychainAttributes internetPasswordAttributes(const QUrl &url, const QString &username);
    static QVTFKeychainAttributes genericPasswordAttributes(const QString &itemName, const QString &itemKind,
                                                            const QString &username);
};
