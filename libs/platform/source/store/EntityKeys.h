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
    struct Cache
    {
        std::array<std::pair<quint64, const Keys *>, 8> recent{};
        std::unordered_map<quint64, std::unique_ptr<const Keys>> all;
        const Keys none{nullptr};
    };
    thread_local Cache cache;
    if (!entity)
        return cache.none;
    const quint64 serial = entity->serial(); // from 1
    auto &recent = cache.recent[serial % cache.recent.size()];
    if (recent.first == serial)
        return *recent.second;
    auto &made = cache.all[serial];
    if (!made)
        made = std::make_unique<const Keys>(entity);
    recent = {serial, made.get()};
    return *made;
}

} // namespace mirvo
