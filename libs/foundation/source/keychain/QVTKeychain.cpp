/*
 * Remembers, looks up and deletes passwords by turning a URL and user name, or an item name, kind
 * and user name, into an attribute map for the installed backend. The public methods build the map
 * and mostly pass it to helpers shared by both kinds of item, which search first and then act on a
 * found reference. Passwords are stored as UTF-8 and decoded again on reading. The installed
 * backend is the only shared state; a search and the change after it are separate calls with no
 * lock around the pair.
 */
#include "keychain/QVTKeychain.h"

#include "base/QVTFLogging.h"
#include "keychain/QVTFSecretServiceKeychainBackend.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

namespace {

// Guards only the installedBackend pointer, not the work done with it. Callers get their own
// shared pointer, so a store being replaced meanwhile stays alive until their call is over.
QMutex backendMutex;
std::shared_ptr<QVTFKeychainBackend> installedBackend;

// The format must contain exactly one %d, for the status.
void logStatus(const char *format, int status)
{
    qCWarning(qvtfLogCategory).noquote() << QString::asprintf(format, status);
}

// Every operation logs a failed search with the same line.
std::optional<QList<QVTFKeychainItemRef>> searchItems(QVTFKeychainItemClass itemClass,
                                                      const QVTFKeychainAttributes &attributes)
{
    QList<QVTFKeychainItemRef> items;
    int status = 0;
    // A failed search gives nullopt and a log line; a search without matches gives an empty list
    // and logs nothing.
    if (!qvtfKeychainBackend()->search(itemClass, attributes, &items, &status)) {
        logStatus("status %d from SecKeychainSearchCreateFromAttributes", status);
        return std::nullopt;
    }
    return items;
}

// Does not look for an existing item: calling it twice with the same attributes asks the store for
// two items.
bool addItem(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes, const QString &label,
             const QString &password)
{
    int status = 0;
    if (!qvtfKeychainBackend()->add(itemClass, attributes, label, password.toUtf8(), &status)) {
        logStatus("Error creating new item: %d", status);
        return false;
    }
    return true;
}

// With several matches only the first gets the new password. Finding nothing returns false without
// a log line, so a caller can add the item instead.
bool modifyFirstItem(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes,
                     const QString &password)
{
    const auto items = searchItems(itemClass, attributes);
    if (!items || items->isEmpty())
        return false;
    int status = 0;
    if (!qvtfKeychainBackend()->replaceSecret(items->first(), password.toUtf8(), &status)) {
        logStatus("Error modifying item: %d", status);
        return false;
    }
    return true;
}

// Nullopt covers a failed search, no match, and a first item whose secret cannot be read or
// decoded; later matches are not tried.
std::optional<QString> passwordOfFirstItem(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes)
{
    const auto items = searchItems(itemClass, attributes);
    if (!items || items->isEmpty())
        return std::nullopt;
    return QVTKeychain::getPasswordFromSecKeychainItemRef(items->first());
}

// A failed search also counts as "does not exist"; only the log tells the difference.
bool itemExists(QVTFKeychainItemClass itemClass, const QVTFKeychainAttributes &attributes)
{
    const auto items = searchItems(itemClass, attributes);
    return items && !items->isEmpty();
}

// Matches the path a URL object reports: decoded, and without the trailing
// slash of a folder URL (a lone "/" stays).
QString keychainPath(const QUrl &url)
{
    // For example, "/a%20b//" becomes "/a b". An empty path stays empty, so a URL without a path
    // and one ending in "/" after the host identify different items.
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QVTFKeychainBackend::~QVTFKeychainBackend() = default;

std::shared_ptr<QVTFKeychainBackend> qvtfKeychainBackend()
{
    QMutexLocker lock(&backendMutex);
    // Creates the default store on first use, and again after null was installed. Doing this under
    // the lock keeps two threads from creating one each.
    if (!installedBackend)
        installedBackend = std::make_shared<QVTFSecretServiceKeychainBackend>();
    return installedBackend;
}

std::shared_ptr<QVTFKeychainBackend> qvtfSetKeychainBackend(std::shared_ptr<QVTFKeychainBackend> backend)
{
    QMutexLocker lock(&backendMutex);
    // Null when no store was installed or used yet. Passing that null back later is fine, as it
    // brings the default store back.
    auto previous = std::move(installedBackend);
    installedBackend = std::move(backend);
    return previous;
}

QVTFKeychainAttributes QVTKeychain::internetPasswordAttributes(const QUrl &url, const QString &username)
{
    // These values are the search key, so changing how one is formed makes items stored earlier
    // unfindable. The port is not part of it: URLs that differ only in their port share an item.
    // Any scheme but "http" gives "htps", "ftp" included.
    return {
        {QStringLiteral("account"), username},
        {QStringLiteral("server"), url.host(QUrl::FullyDecoded)},
        {QStringLiteral("path"), keychainPath(url)},
        // Schemes reach us in lower case, so "HTTP" is plain http too.
        {QStringLiteral("protocol"),
         url.scheme() == QLatin1String("http") ? QStringLiteral("http") : QStringLiteral("htps")},
    };
}

QVTFKeychainAttributes QVTKeychain::genericPasswordAttributes(const QString &itemName, const QString &itemKind,
                                                              const QString &username)
{
    return {
        {QStringLiteral("account"), username},
        {QStringLiteral("item"), itemName},
        {QStringLiteral("kind"), itemKind},
    };
}

bool QVTKeychain::checkForExistanceOfInternetPasswordItem(const QUrl &url, const QString &username)
{
    return itemExists(QVTFKeychainItemClass::InternetPassword, internetPasswordAttributes(url, username));
}

// The label, such as "user@host", is only for display; searches go by the attributes.
bool QVTKeychain::addInternetPasswordItem(const QUrl &url, const QString &username, const QString &password)
{
    return addItem(QVTFKeychainItemClass::InternetPassword, internetPasswordAttributes(url, username),
                   username + QLatin1Char('@') + url.host(QUrl::FullyDecoded), password);
}

bool QVTKeychain::modifyInternetPasswordItem(const QUrl &url, const QString &username, const QString &newPassword)
{
    return modifyFirstItem(QVTFKeychainItemClass::InternetPassword, internetPasswordAttributes(url, username),
                           newPassword);
}

std::optional<QString> QVTKeychain::getPasswordFromInternetPasswordItem(const QUrl &url, const QString &username)
{
    return passwordOfFirstItem(QVTFKeychainItemClass::InternetPassword, internetPasswordAttributes(url, username));
}

bool QVTKeychain::deleteInternetPasswordItem(const QUrl &url, const QString &username)
{
    const auto items = searchItems(QVTFKeychainItemClass::InternetPassword, internetPasswordAttributes(url, username));
    if (!items || items->isEmpty())
        return false;
    const auto backend = qvtfKeychainBackend();
    // Stops at the first failure without undoing anything: if the second of three removals fails,
    // the first item is gone, the third remains and the result is false.
    for (const QVTFKeychainItemRef &item : *items) {
        int status = 0;
        if (!backend->remove(item, &status)) {
            logStatus("Error deleting item: %d", status);
            return false;
        }
    }
    return true;
}

bool QVTKeychain::checkForExistanceOfKeychainItem(const QString &itemName, const QString &itemKind,
                                                  const QString &username)
{
    return itemExists(QVTFKeychainItemClass::GenericPassword, genericPasswordAttributes(itemName, itemKind, username));
}

bool QVTKeychain::addKeychainItem(const QString &itemName, const QString &itemKind, const QString &username,
                                  const QString &password)
{
    return addItem(QVTFKeychainItemClass::GenericPassword, genericPasswordAttributes(itemName, itemKind, username),
                   itemName, password);
}

bool QVTKeychain::modifyKeychainItem(const QString &itemName, const QString &itemKind, const QString &username,
                                     const QString &newPassword)
{
    return modifyFirstItem(QVTFKeychainItemClass::GenericPassword,
                           genericPasswordAttributes(itemName, itemKind, username), newPassword);
}

QString QVTKeychain::getPasswordFromKeychainItem(const QString &itemName, const QString &itemKind,
                                                 const QString &username)
{
    // Folds every reason for a missing password into "", the same answer as for a stored empty
    // password.
    return findPasswordFromKeychainItem(itemName, itemKind, username).value_or(QStringLiteral(""));
}

std::optional<QString> QVTKeychain::findPasswordFromKeychainItem(const QString &itemName, const QString &itemKind,
                                                                 const QString &username)
{
    return passwordOfFirstItem(QVTFKeychainItemClass::GenericPassword,
                               genericPasswordAttributes(itemName, itemKind, username));
}

bool QVTKeychain::deleteKeychainItem(const QString &itemName, const QString &itemKind, const QString &username)
{
    const auto items =
        searchItems(QVTFKeychainItemClass::GenericPassword, genericPasswordAttributes(itemName, itemKind, username));
    if (!items || items->isEmpty())
        return false;
    // Takes the last match, while reading and modifying take the first. With two matches, one call
    // leaves the first in place, and its password is still found.
    int status = 0;
    if (!qvtfKeychainBackend()->remove(items->last(), &status)) {
        logStatus("Error deleting item: %d", status);
        return false;
    }
    return true;
}

// Reads the raw bytes and decodes them strictly. A read failure is logged with its status; bytes
// that are not valid UTF-8 give nullopt without a log line.
std::optional<QString> QVTKeychain::getPasswordFromSecKeychainItemRef(const QVTFKeychainItemRef &item)
{
    QByteArray secret;
    int status = 0;
    if (!qvtfKeychainBackend()->readSecret(item, &secret, &status)) {
        logStatus("Error = %d", status);
        return std::nullopt;
    }
    // Keep a leading byte-order mark: it is part of the password.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // The decoding happens when the result is converted to QString, so hasError() means something
    // only after this line. A lone 0xFF byte, for example, sets it.
    QString text = decoder.decode(secret);
    if (decoder.hasError())
        return std::nullopt;
    // Never null, so an empty password stays distinct from a missing one.
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}
