/*
 * Posts change notices through the default notification center and answers small questions about
 * strings and menu-item states, keeping no state of its own. Property notices share one fixed name
 * and carry the key path in their user info, while both relationship functions go through one
 * helper that uses the key path as the name.
 */
#include "base/ObjectUtils.h"

#include "base/StringUtils.h"
#include "locale/TextFolding.h"
#include "notifications/NotificationCenter.h"

namespace {

// Additions and removals arrive here alike and give the same notice, so an observer can't tell
// them apart by its name or keys.
void postRelationshipChange(const void *receiver, const QString &keyPath, const QVariant &value, std::uint32_t index)
{
    mirvo::NotificationCenter::defaultCenter().postNotificationName(
        keyPath, receiver,
        QVariantMap{{QString::fromLatin1(kANObjectUtilsKeyPathUserInfoKey), keyPath},
                    {QString::fromLatin1(kANObjectUtilsIndexUserInfoKey), QVariant::fromValue<quint32>(index)},
                    {QString::fromLatin1(kANObjectUtilsValueUserInfoKey), value}});
}

} // namespace

void notifyKeyedPropertyValueChanged(const void *receiver, const QString &keyPath)
{
    mirvo::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kANObjectUtilsNotifyKeyedPropertyValueChanged), receiver,
        QVariantMap{{QString::fromLatin1(kANObjectUtilsKeyPathUserInfoKey), keyPath}});
}

// Goes out under the same name as the notice without an old value, so observers must allow for
// that key being absent.
void notifyKeyedPropertyValueChanged(const void *receiver, const QString &keyPath, const QVariant &oldValue)
{
    mirvo::NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kANObjectUtilsNotifyKeyedPropertyValueChanged), receiver,
        QVariantMap{{QString::fromLatin1(kANObjectUtilsKeyPathUserInfoKey), keyPath},
                    {QString::fromLatin1(kANObjectUtilsOldValueUserInfoKey), oldValue}});
}

void notifyKeyedRelationshipValueAdded(const void *receiver, const QString &keyPath, const QVariant &value,
                                       std::uint32_t index)
{
    postRelationshipChange(receiver, keyPath, value, index);
}

void notifyKeyedRelationshipValueRemoved(const void *receiver, const QString &keyPath, const QVariant &value,
                                         std::uint32_t index)
{
    postRelationshipChange(receiver, keyPath, value, index);
}

QString generateUniqueId()
{
    return qvtfGenerateUUIDString();
}

bool containsString(QStringView receiver, QStringView text)
{
    return qvtfContainsString(receiver, text);
}

bool matchesBegginingOfString(QStringView receiver, QStringView other)
{
    // Must come before first(), which requires a length within the view. An empty receiver passes
    // and matches every text.
    if (receiver.size() > other.size())
        return false;
    return receiver.compare(other.first(receiver.size()), Qt::CaseInsensitive) == 0;
}

int displayCompare(QStringView receiver, QStringView other)
{
    return mirvo::compareStrings(receiver, other, mirvo::FoldOption::None);
}

int nextState(int state)
{
    switch (state) {
    case 0: return -1;
    case -1: return 1;
    case 1: return 0;
    default: return -1;
    }
}

int oppositeState(int state)
{
    // Applying this twice brings 0 and 1 back to themselves, but takes -1 to 0 and then to 1.
    switch (state) {
    case 0: return 1;
    case -1: return 0;
    case 1: return 0;
    default: return -1;
    }
}
