/*
 * Keeps password items in one list, behind a mutex that every public call holds from start to end,
 * so threads take turns. Adding gives each item an id; search hands these ids out, and replacing,
 * reading and removing look the item up by its id again. An id that is no longer stored makes
 * those three fail with kItemNotFound.
 */
#include "keychain/QVTFMemoryKeychainBackend.h"

#include <QMutexLocker>

namespace {
void setStatus(int *status, int value)
{
    if (status)
        *status = value;
}
} // namespace

// The caller must hold m_mutex. The pointer leads into m_items, so it may not be used once the
// list changes or the lock is released.
QVTFMemoryKeychainBackend::Item *QVTFMemoryKeychainBackend::find(const QString &id)
{
    for (Item &item : m_items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

bool QVTFMemoryKeychainBackend::search(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                                       QList<QVTFKeychainItemRef> *items, int *status)
{
    QMutexLocker lock(&m_mutex);
    QList<QVTFKeychainItemRef> found;
    for (const Item &item : std::as_const(m_items)) {
        // Whole maps are compared: a search for an account alone does not find an item that also
        // has a server.
        if (item.itemClass == itemClass && item.attributes == attributes)
            found.append({item.id});
    }
    if (items)
        *items = found;
    setStatus(status, 0);
    return true;
}

bool QVTFMemoryKeychainBackend::add(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                                    const QString &label, const QByteArray &secret, int *status)
{
    QMutexLocker lock(&m_mutex);
    // Ids count up from "1" and are not given out again after a removal, so an old reference
    // cannot reach a newer item.
    m_items.append({QString::number(m_nextId++), itemClass, attributes, label, secret});
    setStatus(status, 0);
    return true;
}

bool QVTFMemoryKeychainBackend::replaceSecret(const QVTFKeychainItemRef &ref, const QByteArray &secret, int *status)
{
    QMutexLocker lock(&m_mutex);
    Item *item = find(ref.id);
    if (!item) {
        setStatus(status, kItemNotFound);
        return false;
    }
    item->secret = secret;
    setStatus(status, 0);
    return true;
}

bool QVTFMemoryKeychainBackend::readSecret(const QVTFKeychainItemRef &ref, QByteArray *secret, int *status)
{
    QMutexLocker lock(&m_mutex);
    const Item *item = find(ref.id);
    if (!item) {
        setStatus(status, kItemNotFound);
        return false;
    }
    if (secret)
        *secret = item->secret;
    setStatus(status, 0);
    return true;
}

bool QVTFMemoryKeychainBackend::remove(const QVTFKeychainItemRef &ref, int *status)
{
    QMutexLocker lock(&m_mutex);
    const auto removed = m_items.removeIf([&](const Item &item) { return item.id == ref.id; });
    setStatus(status, removed ? 0 : kItemNotFound);
    return removed > 0;
}

qsizetype QVTFMemoryKeychainBackend::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_items.size();
}
