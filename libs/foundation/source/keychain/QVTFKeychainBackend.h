#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// The two kinds of password items the keychain keeps.
enum class QVTFKeychainItemClass { InternetPassword, GenericPassword };

// The attribute values that identify an item, by attribute name.
using QVTFKeychainAttributes = QMap<QString, QString>;

// A stored item as a backend names it (an opaque, stable id).
struct QVTFKeychainItemRef
{
    QString id;
    bool isNull() const { return id.isEmpty(); }
};

// The password store the keychain functions work on. A failing call
// returns false and leaves the store's own status code in *status, which is
// logged; secrets themselves never reach a log.
class QVTFKeychainBackend
{
public:
    virtual ~QVTFKeychainBackend();

    // Items of the class whose attributes hold exactly these values, in the
    // store's order.
    virtual bool search(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                        QList<QVTFKeychainItemRef> *items, int *status) = 0;
    // A new item, even when one with the same attributes exists.
    virtual bool add(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                     const QString &label, const QByteArray &secret, int *status) = 0;
    virtual bool replaceSecret(const QVTFKeychainItemRef &item, const QByteArray &secret, int *status) = 0;
    // The item's whole secret.
    virtual bool readSecret(const QVTFKeychainItemRef &item, QByteArray *secret, int *status) = 0;
    virtual bool remove(const QVTFKeychainItemRef &item, int *status) = 0;
};

// The store the keychain functions use: the Secret Service unless another
// was installed. Thread-safe.
std::shared_ptr<QVTFKeychainBackend> qvtfKeychainBackend();
// Installs a store (null restores the Secret Service); returns the previous one.
std::shared_ptr<QVTFKeychainBackend> qvtfSetKeychainBackend(std::shared_ptr<QVTFKeychainBackend> backend);
