#pragma once

#include "store/EntityDescription.h"

#include <array>
#include <memory>
#include <unordered_map>

namespace mirvo {

inline const PropertyDescription *keyNamed(const EntityDescription *entity, const QString &name)
{
    return entity ? entity->propertyNamed(name) : nullptr;
}

namespace detail {

template <typename Keys>
using RecentKeys = std::array<std::pair<quint64, const Keys *>, 8>;

template <typename Keys>
[[gnu::noinline]] const Keys &makeEntityKeys(const EntityDescription *entity, RecentKeys<Keys> &recent)
{
    struct Made
    {
        std::unordered_map<quint64, std::unique_ptr<const Keys>> all;
        const Keys none{nullptr};
    };
    thread_local Made made;
    if (!entity)
        return made.none;
    auto &keys = made.all[entity->serial()];
    if (!keys)
        keys = std::make_unique<const Keys>(entity);
    recent[entity->serial() % recent.size()] = {entity->serial(), keys.get()};
    return *keys;
}

} // namespace detail

// The descriptions of the keys a class's accessors read, looked up by name
// once per entity and thread instead of at every read. `Keys` is a small
// value built from an entity (`Keys(const EntityDescription *)`, all null
// for none). Each entity's keys are made once and stay where they are for
// the thread's life, so the answer may be held across other look-ups.
// They are found by the entity's serial number, never by its address, so
// an entity freed and another made where it was cannot answer stale
// descriptions.
template <typename Keys>
const Keys &entityKeys(const EntityDescription *entity)
{
    // Plain data, so reading it needs no per-thread set-up; serial numbers
    // start at 1, so an empty entry never matches.
    thread_local detail::RecentKeys<Keys> recent{};
    if (entity) {
        const auto &[serial, keys] = recent[entity->serial() % recent.size()];
        if (serial == entity->serial())
            return *keys;
    }
    return detail::makeEntityKeys<Keys>(entity, recent);
}

} // namespace mirvo
