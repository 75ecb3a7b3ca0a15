#pragma once

// Older conveniences: change notices for keyed properties, case-insensitive
// string tests, lookups by identifier and menu-item state cycling.

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <iterator>

// The names of the change notice and of its user-info keys.
inline constexpr auto kANObjectUtilsNotifyKeyedPropertyValueChanged = "kANObjectUtilsNotifyKeyedPropertyValueChanged";
inline constexpr auto kANObjectUtilsKeyPathUserInfoKey = "kANObjectUtilsKeyPathUserInfoKey";
inline constexpr auto kANObjectUtilsOldValueUserInfoKey = "kANObjectUtilsOldValueUserInfoKey";
inline constexpr auto kANObjectUtilsIndexUserInfoKey = "kANObjectUtilsIndexUserInfoKey";
inline constexpr auto kANObjectUtilsValueUserInfoKey = "kANObjectUtilsValueUserInfoKey";

// Posted on the default notification center with `receiver` as the object:
// kANObjectUtilsNotifyKeyedPropertyValueChanged with the key path (and the
// old value).
void notifyKeyedPropertyValueChanged(const void *receiver, const QString &keyPath);
void notifyKeyedPropertyValueChanged(const void *receiver, const QString &keyPath, const QVariant &oldValue);
// A notice named by the key path itself, with the key path, the index (an
// unsigned 32-bit number) and the value added or removed.
void notifyKeyedRelationshipValueAdded(const void *receiver, const QString &keyPath, const QVariant &value,
                                       std::uint32_t index);
void notifyKeyedRelationshipValueRemoved(const void *receiver, const QString &keyPath, const QVariant &value,
                                         std::uint32_t index);

// A new UUID in its 36-character form.
QString generateUniqueId();
// True when `text` occurs in `receiver`, case ignored; an empty `text` never does.
bool containsString(QStringView receiver, QStringView text);
// True when `receiver` is, case ignored, the beginning of `other`.
bool matchesBegginingOfString(QStringView receiver, QStringView other);
// The plain comparison of the two texts: -1, 0 or 1.
int displayCompare(QStringView receiver, QStringView other);

// Menu-item states: off 0, on 1, mixed -1. Off goes to mixed, mixed to on,
// on to off; any other value to mixed.
int nextState(int state);
// Off gives on; mixed and on give off; any other value mixed.
int oppositeState(int state);

// The first element whose uniqueIdentifier() equals the identifier; nullptr
// (or -1 for the index) when none does. Elements may be values or pointers.
template<typename Range>
auto objectWithIdentifier(const Range &range, const QString &identifier) -> decltype(&*std::begin(range));
template<typename Range>
std::int32_t indexOfObjectWithIdentifier(const Range &range, const QString &identifier);
// The first element equal to `object`; nullptr (or -1) when none is.
template<typename Range, typename T>
auto objectMatchingIdentifier(const Range &range, const T &object) -> decltype(&*std::begin(range));
template<typename Range, typename T>
std::int32_t indexOfObjectMatchingIdentifier(const Range &range, const T &object);

namespace objectutils_detail {
template<typename T>
decltype(auto) element(const T &value)
{
    if constexpr (std::is_pointer_v<T>)
        return *value;
    else if constexpr (requires { value.get(); *value; })
        return *value; // smart pointers
    else
        return (value);
}

template<typename Range, typename Matches>
std::int32_t indexWhere(const Range &range, Matches matches)
{
    std::int32_t index = 0;
    for (const auto &value : range) {
        if (matches(value))
            return index;
        ++index;
    }
    return -1;
}
} // namespace objectutils_detail

template<typename Range>
std::int32_t indexOfObjectWithIdentifier(const Range &range, const QString &identifier)
{
    return objectutils_detail::indexWhere(range, [&](const auto &value) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(value)>>) {
            if (!value)
                return false;
        }
        return objectutils_detail::element(value).uniqueIdentifier() == identifier;
    });
}

template<typename Range>
auto objectWithIdentifier(const Range &range, const QString &identifier) -> decltype(&*std::begin(range))
{
    const std::int32_t index = indexOfObjectWithIdentifier(range, identifier);
    return index < 0 ? nullptr : &*std::next(std::begin(range), index);
}

template<typename Range, typename T>
std::int32_t indexOfObjectMatchingIdentifier(const Range &range, const T &object)
{
    return objectutils_detail::indexWhere(range, [&](const auto &value) { return value == object; });
}

template<typename Range, typename T>
auto objectMatchingIdentifier(const Range &range, const T &object) -> decltype(&*std::begin(range))
{
    const std::int32_t index = indexOfObjectMatchingIdentifier(range, object);
    return index < 0 ? nullptr : &*std::next(std::begin(range), index);
}
