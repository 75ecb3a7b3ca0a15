#pragma once

#include "keychain/QVTFKeychainBackend.h"

#include <QMutex>

// A password store in memory, for tests of code that keeps passwords. It
// matches items as the real store does and keeps them in the order added.
class QVTFMemoryKeychainBackend final : public QVTFKeychainBackend
{
public:
    bool search(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                QList<QVTFKeychainItemRef> *items, int *status) override;
    bool add(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes, const QString &label,
             const QByteArray &secret, int *status) override;
    bool replaceSecret(const QVTFKeychainItemRef &item, const QByteArray &secret, int *status) override;
    bool readSecret(const QVTFKeychainItemRef &item, QByteArray *secret, int *status) override;
    bool remove(const QVTFKeychainItemRef &item, int *status) override;

    // Status of a call naming an item that is not (or no longer) stored.
    static constexpr int kItemNotFound = -25300;

    qsizetype count() const;

private:
    struct Item
    {
        QString id;
        QVTFKeychainItemClass itemClass;
        QVTFKeychainAttributes attributes;
        QString label;
        QByteArray secret;
    };
    Item *find(const QString &id);

    mutable QMutex m_mutex;
    QList<Item> m_items;
    quint64 m_nextId = 1;
};
