/*
 * Keeps password items in the desktop's Secret Service through libsecret's synchronous calls,
 * which block the calling thread until the service answers. Every operation first gets the service
 * connection; search and add then work by schema and attributes, while the others turn an id, the
 * item's D-Bus object path as search reported it, back into an item proxy. Small owner types drop
 * the GLib references on every return path. A failure leaves a nonzero status and returns false, a
 * success writes 0, and the class itself holds no state between calls.
 */
#include "keychain/QVTFSecretServiceKeychainBackend.h"

// GLib's headers use "signals" as a field name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
// Items are named by their D-Bus object paths, whose calls libsecret keeps
// in the part of its interface it may still change.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace {

// Owners for the GLib objects handed out by libsecret.
struct GObjectDeleter
{
    // Never called with null: unique_ptr skips its deleter for an empty pointer, so failed calls
    // need no extra test.
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// Owns the GError of a call. code() is 0 only when no error was set: an error whose own code is 0,
// such as G_IO_ERROR_FAILED, is turned into -1 so that it cannot be taken for success.
struct GErrorHolder
{
    GError *error = nullptr;
    ~GErrorHolder() { g_clear_error(&error); }
    GError **out() { return &error; }
    int code() const { return error ? (error->code != 0 ? error->code : -1) : 0; }
};

struct HashTableDeleter
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};

struct SecretValueDeleter
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};

void setBackendStatus(int *status, int value)
{
    if (status)
        *status = value;
}

// The schemas are static because libsecret gets bare pointers to them. Their attribute names must
// stay the same as the keys QVTKeychain puts in its maps, as libsecret checks a table against its
// schema. With SECRET_SCHEMA_NONE the schema name takes part in matching too, which keeps the two
// item classes apart. The entry with a null name ends each list.
const SecretSchema *schemaFor(QVTFKeychainItemClass itemClass)
{
    static const SecretSchema internet = {
        QVTFSecretServiceKeychainBackend::kInternetPasswordSchema,
        SECRET_SCHEMA_NONE,
        {
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"path", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    static const SecretSchema generic = {
        QVTFSecretServiceKeychainBackend::kGenericPasswordSchema,
        SECRET_SCHEMA_NONE,
        {
            {"item", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return itemClass == QVTFKeychainItemClass::InternetPassword ? &internet : &generic;
}

// The table owns copies of its keys and values and releases them with g_free. The copies are
// needed because the byte arrays from toUtf8() are gone at the end of the insert statement.
std::unique_ptr<GHashTable, HashTableDeleter> attributeTable(const QVTFKeychainAttributes &attributes)
{
    std::unique_ptr<GHashTable, HashTableDeleter> table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        g_hash_table_insert(table.get(), g_strdup(it.key().toUtf8().constData()),
                            g_strdup(it.value().toUtf8().constData()));
    return table;
}

// The shared connection to the service; libsecret keeps one per process.
GObjectPtr<SecretService> service(int *status)
{
    GErrorHolder error;
    GObjectPtr<SecretService> result(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    if (!result)
        setBackendStatus(status, error.code() ? error.code() : -1);
    return result;
}

// Builds a proxy for the item at the path in ref. SECRET_ITEM_NONE leaves the secret out, so
// readSecret has to load it separately. On failure the status is already set here, and callers
// just return false.
GObjectPtr<SecretItem> itemForRef(SecretService *service, const QVTFKeychainItemRef &ref, int *status)
{
    GErrorHolder error;
    GObjectPtr<SecretItem> item(secret_item_new_for_dbus_path_sync(service, ref.id.toUtf8().constData(),
                                                                   SECRET_ITEM_NONE, nullptr, error.out()));
    if (!item)
        setBackendStatus(status, error.code() ? error.code() : -1);
    return item;
}

} // namespace

bool QVTFSecretServiceKeychainBackend::search(QVTFKeychainItemClass itemClass,
                                              const QVTFKeychainAttributes &attributes,
                                              QList<QVTFKeychainItemRef> *items, int *status)
{
    const auto secretService = service(status);
    if (!secretService)
        return false;
    const auto table = attributeTable(attributes);
    GErrorHolder error;
    // Without SECRET_SEARCH_ALL only one match would come back. No unlock flag is given, so locked
    // items are listed but stay locked.
    GList *found = secret_service_search_sync(secretService.get(), schemaFor(itemClass), table.get(),
                                              SECRET_SEARCH_ALL, nullptr, error.out());
    // The error decides, not the list: a null list is also the normal answer when nothing matches,
    // and that ends as true with no items.
    if (error.error) {
        setBackendStatus(status, error.code());
        g_list_free_full(found, g_object_unref);
        return false;
    }
    QList<QVTFKeychainItemRef> refs;
    for (GList *node = found; node; node = node->next) {
        // The path string belongs to the proxy, so it is copied into a QString before the list and
        // its proxies are released below.
        const gchar *path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(node->data));
        refs.append({QString::fromUtf8(path)});
    }
    g_list_free_full(found, g_object_unref);
    if (items)
        *items = refs;
    setBackendStatus(status, 0);
    return true;
}

bool QVTFSecretServiceKeychainBackend::add(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                                           const QString &label, const QByteArray &secret, int *status)
{
    const auto secretService = service(status);
    if (!secretService)
        return false;
    // Serves both calls below. GLib wants an empty error on entry, which holds for the second call
    // because it is reached only after the first succeeded.
    GErrorHolder error;
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        secretService.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.out()));
    // Null can come without an error, when no collection has the default alias. code() is then 0,
    // and -1 is reported instead.
    if (!collection) {
        setBackendStatus(status, error.code() ? error.code() : -1);
        return false;
    }
    const auto table = attributeTable(attributes);
    // The length is passed along, so a zero byte inside the secret does not cut it short.
    std::unique_ptr<SecretValue, SecretValueDeleter> value(
        secret_value_new(secret.constData(), secret.size(), "text/plain"));
    // SECRET_ITEM_CREATE_NONE makes a second item when one with the same attributes exists; the
    // replace flag would overwrite it. The new item's path is not passed on, so callers find it by
    // searching.
    GObjectPtr<SecretItem> item(secret_item_create_sync(collection.get(), schemaFor(itemClass), table.get(),
                                                        label.toUtf8().constData(), value.get(),
                                                        SECRET_ITEM_CREATE_NONE, nullptr, error.out()));
    if (!item) {
        setBackendStatus(status, error.code() ? error.code() : -1);
        return false;
    }
    setBackendStatus(status, 0);
    return true;
}

bool QVTFSecretServiceKeychainBackend::replaceSecret(const QVTFKeychainItemRef &ref, const QByteArray &secret,
                                                     int *status)
{
    const auto secretService = service(status);
    if (!secretService)
        return false;
    const auto item = itemForRef(secretService.get(), ref, status);
    if (!item)
        return false;
    std::unique_ptr<SecretValue, SecretValueDeleter> value(
        secret_value_new(secret.constData(), secret.size(), "text/plain"));
    GErrorHolder error;
    // Only the secret changes; label and attributes stay, so the same search still finds the item.
    if (!secret_item_set_secret_sync(item.get(), value.get(), nullptr, error.out())) {
        setBackendStatus(status, error.code() ? error.code() : -1);
        return false;
    }
    setBackendStatus(status, 0);
    return true;
}

bool QVTFSecretServiceKeychainBackend::readSecret(const QVTFKeychainItemRef &ref, QByteArray *secret, int *status)
{
    const auto secretService = service(status);
    if (!secretService)
        return false;
    const auto item = itemForRef(secretService.get(), ref, status);
    if (!item)
        return false;
    GErrorHolder error;
    // Fetches the secret into the proxy, where secret_item_get_secret then picks it up; without
    // this step there would be none to get.
    if (!secret_item_load_secret_sync(item.get(), nullptr, error.out())) {
        setBackendStatus(status, error.code() ? error.code() : -1);
        return false;
    }
    std::unique_ptr<SecretValue, SecretValueDeleter> value(secret_item_get_secret(item.get()));
    if (!value) {
        // A locked item answers without its secret.
        setBackendStatus(status, -1);
        return false;
    }
    gsize length = 0;
    // The bytes belong to value and end with it, so they are copied at their full length.
    const gchar *bytes = secret_value_get(value.get(), &length);
    if (secret)
        *secret = QByteArray(bytes, qsizetype(length));
    setBackendStatus(status, 0);
    return true;
}

bool QVTFSecretServiceKeychainBackend::remove(const QVTFKeychainItemRef &ref, int *status)
{
    const auto secretService = service(status);
    if (!secretService)
        return false;
    const auto item = itemForRef(secretService.get(), ref, status);
    if (!item)
        return false;
    GErrorHolder error;
    if (!secret_item_delete_sync(item.get(), nullptr, error.out())) {
        setBackendStatus(status, error.code() ? error.code() : -1);
        return false;
    }
    setBackendStatus(status, 0);
    return true;
}
