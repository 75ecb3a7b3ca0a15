#pragma once

#include "notifications/NotificationCenter.h"
#include "notifications/ObserverToken.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

class QSettings;

namespace mirvo {

// Posted through the default notification center, object = the defaults
// object, whenever a value changes.
inline constexpr auto kUserDefaultsDidChangeNotification = "NSUserDefaultsDidChangeNotification";

// The user's preferences: a persistent domain kept in a settings file, in
// front of a registration domain the application fills at start-up with
// its factory values. Reads look at the persistent domain first.
//
// Values written in this process keep their type until the file is read
// again; after that scalars may come back as text, which the typed getters
// read as the platform did ("YES", "true", "12").
//
// Safe to use from several threads; observers run outside the lock on the
// thread that made the change.
class UserDefaults
{
public:
    using KeyObserver = std::function<void(const QString &key, const QVariant &newValue)>;

    // Persistent domain in an INI-style file at `filePath`.
    explicit UserDefaults(const QString &filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The process's defaults. Until setPersistentDomainPath is called they
    // live in the usual per-user settings place of the application's
    // organisation and name.
    static UserDefaults &standardUserDefaults();

    // Moves the persistent domain to another file (tests use a temp dir).
    // Unsaved values are written to the old file first.
    void setPersistentDomainPath(const QString &filePath);
    QString persistentDomainPath() const;

    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registeredDefaults() const;

    QVariant objectForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    // Null unless the value is text or a number.
    QString stringForKey(const QString &key) const;
    // Empty unless the value is a list.
    QVariantList arrayForKey(const QString &key) const;
    // A list of texts; a plain text is a list of one (the settings file's
    // text form of one, as earlier builds wrote it).
    QStringList stringArrayForKey(const QString &key) const;
    // Empty unless the value is a map.
    QVariantMap dictionaryForKey(const QString &key) const;

    // A null QVariant removes the key, as removeObjectForKey does.
    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setDouble(double value, const QString &key);
    void setString(const QString &value, const QString &key);
    void removeObjectForKey(const QString &key);

    // Writes the persistent domain and reads what others wrote; false when
    // the file could not be written.
    bool synchronize();

    // Both domains merged, persistent values winning.
    QVariantMap dictionaryRepresentation() const;

    // Called with the key's new effective value whenever it changes.
    [[nodiscard]] ObserverToken observeKey(const QString &key, KeyObserver observer);

private:
    QVariant valueLocked(const QString &key) const;
    void changed(const QStringList &keys);

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    NotificationCenter m_keyObservers;
};

// How the typed getters read a stored value; exposed for the places that
// hold such values outside the defaults.
bool userDefaultsBoolValue(const QVariant &value);
qint64 userDefaultsIntegerValue(const QVariant &value);
double userDefaultsDoubleValue(const QVariant &value);

} // namespace mirvo
