#pragma once

#include "keychain/QVTFKeychainBackend.h"

// The desktop's Secret Service (through libsecret) on the session bus. New
// items go to the default collection with the service's default access
// rules. Status codes are those of the failing call's GLib error (-1 when it
// gave none).
class QVTFSecretServiceKeychainBackend final : public QVTFKeychainBackend
{
public:
    // The schema names that mark Mirvo's items in the store.
    static constexpr auto kInternetPasswordSchema = "org.mirvo.InternetPassword";
    static constexpr auto kGenericPasswordSchema = "org.mirvo.GenericPassword";

    bool search(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                QList<QVTFKeychainItemRef> *items, int *status) override;
    bool add(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes, const QString &label,
             const QByteArray &secret, int *status) override;
    bool replaceSecret(const QVTFKeychainItemRef &item, const QByteArray &secret, int *status) override;
    bool readSecret(const QVTFKeychainItemRef &item, QByteArray *secret, int *status) override;
    bool remove(const QVTFKeychainItemRef &item, int *status) override;
};
