#pragma once

#include "store/EntityDescription.h"
#include "store/ManagedObject.h"
#include "store/ObjectID.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirvo {

// The objects of one context by id, owned here. Saved rows sit in an array
// per table indexed by primary key: a fetch looks up every row and every
// to-one it reads, and rows fetched together have nearby keys, so an array
// index costs far less than a hash probe at a hundred thousand objects.
// Temporary ids and keys beyond the arrays' reach go to a hash.
class ObjectRegistry
{
public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry &) = delete;
    ObjectRegistry &operator=(const ObjectRegistry &) = delete;

    size_t size() const { return m_indexed + m_others.size(); }

    ManagedObject *find(const ObjectID &id) const
    {
        if (inRowIndex(id)) {
            const size_t table = tableOf(id);
            const size_t row = size_t(id.key());
            return table < m_rows.size() && row < m_rows[table].size() ? m_rows[table][row].get() : nullptr;
        }
        if (id.isNull())
            return nullptr;
        const auto it = m_others.find(id);
        return it == m_others.end() ? nullptr : it->second.get();
    }

    // The object registered for `id`, or the one `make()` answers, which is
    // registered then; `added` tells which.
    template <typename Make>
    ManagedObject *findOrAdd(const ObjectID &id, Make &&make, bool *added)
    {
        *added = false;
        if (inRowIndex(id)) {
            if (ManagedObject *known = find(id))
                return known;
            std::unique_ptr<ManagedObject> object = std::forward<Make>(make)();
            std::unique_ptr<ManagedObject> &slot = rowSlot(id); // after make(): the arrays may have grown
            slot = std::move(object);
            ++m_indexed;
            *added = true;
            return slot.get();
        }
        if (const auto it = m_others.find(id); it != m_others.end())
            return it->second.get();
        *added = true;
        return m_others.emplace(id, std::forward<Make>(make)()).first->second.get();
    }

    // Registers an object under an id that has none.
    void insert(const ObjectID &id, std::unique_ptr<ManagedObject> object)
    {
        bool added = false;
        findOrAdd(id, [&] { return std::move(object); }, &added);
    }

    // Gives up the object registered for `id` (null when there is none).
    std::unique_ptr<ManagedObject> take(const ObjectID &id);

    // How many objects sit in the hash (temporary ids, far keys).
    size_t hashedCount() const { return m_others.size(); }

    // Registers again, under the id `newIdOf(object)` answers, every object
    // of the hash for which it answers one (a null id leaves the object
    // where it is). One walk through the hash's nodes, which lie in the
    // order they were made, instead of a hash probe per object: a save that
    // makes 300,000 new objects permanent otherwise spends a tenth of its
    // time on cache misses finding them.
    template <typename NewId>
    void rekeyHashed(NewId &&newIdOf)
    {
        std::vector<std::pair<ObjectID, std::unique_ptr<ManagedObject>>> farther; // go back into the hash
        for (auto it = m_others.begin(); it != m_others.end();) {
            const ObjectID id = newIdOf(it->second.get());
            if (id.isNull()) {
                ++it;
                continue;
            }
            std::unique_ptr<ManagedObject> object = std::move(it->second);
            it = m_others.erase(it);
            if (inRowIndex(id))
                insert(id, std::move(object));
            else
                farther.emplace_back(id, std::move(object));
        }
        for (auto &[id, object] : farther)
            insert(id, std::move(object));
    }

    void clear();

private:
    // Keys beyond this stay in the hash (32 MB of pointers per table at most).
    static constexpr qint64 kRowIndexReach = qint64(1) << 22;

    static bool inRowIndex(const ObjectID &id) { return !id.isNull() && id.key() > 0 && id.key() < kRowIndexReach; }
    static size_t tableOf(const ObjectID &id) { return size_t(id.entity()->rootEntity()->entityIndex()); }
    // The array slot of an id in reach, made room for.
    std::unique_ptr<ManagedObject> &rowSlot(const ObjectID &id);

    struct IdHash
    {
        size_t operator()(const ObjectID &id) const { return qHash(id); }
    };
    std::vector<std::vector<std::unique_ptr<ManagedObject>>> m_rows; // by root entity, then key
    size_t m_indexed = 0;
    std::unordered_map<ObjectID, std::unique_ptr<ManagedObject>, IdHash> m_others;
};

} // namespace mirvo
