/*
 * Keeps application settings as key-value pairs in an INI file through QSettings, on top of a map
 * of registered fallback values that lives only in memory. Typed getters fetch a QVariant under
 * the lock and convert it afterwards with the userDefaults*Value functions or their own type
 * checks. Writers funnel into setObject or removeObjectForKey, which alter the store under the
 * lock and announce the key once it is released. One mutex guards both the QSettings object and
 * the registered map.
 */
#include "defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>
#include <limits>

namespace mirvo {

namespace {

// Bool is left out on purpose: callers that accept it test for it separately, and the integer and
// double conversions do so first.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// Converting a double outside the qint64 range is undefined in C++, so the ends saturate. The
// upper test uses >= because the largest qint64 has no exact double; the nearest one is 2^63,
// already one too large.
qint64 clampToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// The leading number of a text, as the platform's string scanning reads it:
// white space, an optional sign, digits; anything after is ignored.
double leadingDouble(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0.0;
    bool ok = false;
    // The match may include leading white space, hence the trim. "12.5px" gives 12.5, and "3e"
    // gives 3 because the exponent part matches only with digits.
    const double value = match.captured(0).trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

qint64 leadingInteger(const QString &text)
{
    // Leading zeros are consumed outside the digit group so they don't use up its 19 places; for
    // "0" the regex gives one zero back, so the group is never empty.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?)0*(\\d{1,19})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const quint64 magnitude = match.captured(2).toULongLong(&ok);
    const bool negative = match.captured(1) == QLatin1String("-");
    // Nineteen digits fit quint64 but can exceed qint64: "9223372036854775808" saturates to the
    // maximum, and with a minus sign to the minimum, which is also its exact value.
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (!ok || magnitude > maxPositive)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -qint64(magnitude) : qint64(magnitude);
}

} // namespace

// Text matters here even for values saved with setBool, since an INI file holds them as text and
// they read back as strings after a restart. Only the first character after white space, one sign
// and any zeros decides: "-10" is on, "off" is off.
bool userDefaultsBoolValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    if (!isText(value))
        return false;
    // "YES", "true", "1", "  +007" are on; "NO", "false", "0", "" are off.
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

qint64 userDefaultsIntegerValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return clampToInteger(value.toDouble());
    if (isNumber(value))
        return value.toLongLong();
    if (isText(value))
        return leadingInteger(value.toString());
    return 0;
}

double userDefaultsDoubleValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isNumber(value))
        return value.toDouble();
    if (isText(value))
        return leadingDouble(value.toString());
    return 0.0;
}

UserDefaults::UserDefaults(const QString &filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults()
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
}

// The organization and application names are read on the first call only, so they must be set
// before it. The temporary QSettings serves just to work out the file path.
UserDefaults &UserDefaults::standardUserDefaults()
{
    // Never destroyed: it may be read while other static objects go away.
    static UserDefaults *defaults = [] {
        const QSettings place(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                              QCoreApplication::applicationName());
        return new UserDefaults(place.fileName());
    }();
    return *defaults;
}

// Pending writes reach the old file before the switch. Registered values carry over, and no change
// is announced.
void UserDefaults::setPersistentDomainPath(const QString &filePath)
{
    std::lock_guard lock(m_mutex);
    m_settings->sync();
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

QString UserDefaults::persistentDomainPath() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->fileName();
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap before;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            // Only keys whose effective value moves are worth telling.
            if (m_settings->contains(it.key()))
                continue;
            // A key never registered records an invalid variant, which differs from a valid new
            // value and so counts as a change.
            before.insert(it.key(), m_registered.value(it.key()));
        }
        // Keys with a stored value are registered too, because the fallback shows through once
        // that value is removed. With a=1 registered and b stored, registering a=2 and b=3 updates
        // both but announces only a.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            m_registered.insert(it.key(), it.value());
    }
    QStringList keys;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.value() != defaults.value(it.key()))
            keys.append(it.key());
    }
    if (!keys.isEmpty())
        changed(keys);
}

QVariantMap UserDefaults::registeredDefaults() const
{
    std::lock_guard lock(m_mutex);
    return m_registered;
}

// The caller must hold m_mutex. A stored false or empty string is still valid and hides the
// registered value.
QVariant UserDefaults::valueLocked(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    return stored.isValid() ? stored : m_registered.value(key);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return valueLocked(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return userDefaultsBoolValue(objectForKey(key));
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return userDefaultsIntegerValue(objectForKey(key));
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return userDefaultsDoubleValue(objectForKey(key));
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (isText(value) || isNumber(value) || value.typeId() == QMetaType::Bool)
        return value.toString();
    return QString();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return QVariantList();
}

QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // A list of one written by an earlier build reads back as its text.
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    const QVariantList list = arrayForKey(key);
    QStringList strings;
    strings.reserve(list.size());
    for (const QVariant &item : list) {
        // A single item that is not text voids the whole list: "a" followed by 1 gives an empty
        // result, not a partial one.
        if (!isText(item))
            return QStringList();
        strings.append(item.toString());
    }
    return strings;
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return QVariantMap();
}

// An invalid value means removal, and an empty key is ignored. The change is announced even when
// the new value equals the old one.
void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (key.isEmpty())
        return;
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    // The settings file writes a list of one in its text form as a plain
    // string, which reads back as no list at all after the next start: such
    // a list is kept in its typed form.
    QVariant stored = value;
    if ((value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
        && value.toList().size() == 1)
        stored = QVariant(value.toList());
    {
        std::lock_guard lock(m_mutex);
        m_settings->setValue(key, stored);
    }
    changed({key});
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::setDouble(double value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::setString(const QString &value, const QString &key)
{
    setObject(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        // Without a stored value nothing changes, so nobody is told. Otherwise observers receive
        // the registered value that now shows through, or an invalid variant if there is none.
        if (!m_settings->contains(key))
            return;
        m_settings->remove(key);
    }
    changed({key});
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    // Besides writing, sync also loads changes other processes made to the file; these are not
    // announced.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    // Starting from the registered values and overwriting them with stored ones gives the same
    // precedence as valueLocked.
    QVariantMap merged = m_registered;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        merged.insert(key, m_settings->value(key));
    return merged;
}

ObserverToken UserDefaults::observeKey(const QString &key, KeyObserver observer)
{
    if (key.isEmpty() || !observer)
        return {};
    // The key itself serves as the notification name, matching what changed posts, so the observer
    // gets the key and its effective value.
    return m_keyObservers.addObserver(key, nullptr, [observer = std::move(observer)](const Notification &n) {
        observer(n.name, n.userInfo.value(QStringLiteral("value")));
    });
}

// Call this without holding m_mutex: objectForKey locks it, and observers may read or write
// settings in turn. Values are read at posting time, so a later write from another thread may be
// the one delivered. However many keys changed, the general notification goes out once, after the
// per-key ones.
void UserDefaults::changed(const QStringList &keys)
{
    for (const QString &key : keys)
        m_keyObservers.postNotificationName(key, this, {{QStringLiteral("value"), objectForKey(key)}});
    NotificationCenter::defaultCenter().postNotificationName(QLatin1String(kUserDefaultsDidChangeNotification), this);
}

} // namespace mirvo
