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
// Temporary ids sit in an array of their own (below); keys beyond the
// arrays' reach go to a hash.
class ObjectRegistry
{
public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry &) = delete;
    ObjectRegistry &operator=(const ObjectRegistry &) = delete;

    size_t size() const { return m_indexed + m_temporaryCount + m_others.size(); }

    ManagedObject *find(const ObjectID &id) const
    {
        if (inRowIndex(id)) {
            const size_t table = tableOf(id);
            const size_t row = size_t(id.key());
            return table < m_rows.size() && row < m_rows[table].size() ? m_rows[table][row].get() : nullptr;
        }
        if (id.isNull())
            return nullptr;
        if (ManagedObject *temporary = findTemporary(id))
            return temporary;
        if (m_others.empty())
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
        if (ManagedObject *known = find(id))
            return known;
        *added = true;
        std::unique_ptr<ManagedObject> object = std::forward<Make>(make)();
        if (TemporarySlot *slot = temporarySlot(id)) {
            slot->root = id.entity()->rootEntity();
            slot->object = std::move(object);
            ++m_temporaryCount;
            return slot->object.get();
        }
        return m_others.emplace(id, std::move(object)).first->second.get();
    }

    // Registers an object under an id that has none.
    void insert(const ObjectID &id, std::unique_ptr<ManagedObject> object)
    {
        bool added = false;
        findOrAdd(id, [&] { return std::move(object); }, &added);
    }

    // Gives up the object registered for `id` (null when there is none).
    std::unique_ptr<ManagedObject> take(const ObjectID &id);

    // How many objects have temporary ids or keys beyond the row arrays.
    size_t unindexedCount() const { return m_temporaryCount + m_others.size(); }

    // Registers again, under the id `newIdOf(object)` answers, every object
    // with a temporary id or a far key for which it answers one (a null id
    // leaves the object where it is). One walk through the temporaries'
    // array and the hash instead of a look-up per object.
    template <typename NewId>
    void rekeyUnindexed(NewId &&newIdOf)
    {
        std::vector<std::pair<ObjectID, std::unique_ptr<ManagedObject>>> farther; // go back into the hash
        for (TemporarySlot &slot : m_temporary) {
            if (!slot.object)
                continue;
            const ObjectID id = newIdOf(slot.object.get());
            if (id.isNull())
                continue;
            std::unique_ptr<ManagedObject> object = std::move(slot.object);
            slot.root = nullptr;
            --m_temporaryCount;
            if (inRowIndex(id))
                insert(id, std::move(object));
            else
                farther.emplace_back(id, std::move(object));
        }
        if (m_temporaryCount == 0)
            m_temporary.clear();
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

    // Temporary keys come from one sequence for the whole process, so the
    // objects one context inserts have nearly consecutive keys: they sit in
    // an array from the first key it holds (one slot, no node and no hash
    // per insert). Keys it cannot take (older than its first, far beyond
    // its end, or a key another family holds there) go to the hash.
    struct TemporarySlot
    {
        const EntityDescription *root = nullptr;
        std::unique_ptr<ManagedObject> object;
    };
    ManagedObject *findTemporary(const ObjectID &id) const
    {
        const qint64 index = -id.key() - m_temporaryBase;
        if (id.key() >= 0 || index < 0 || index >= qint64(m_temporary.size()))
            return nullptr;
        const TemporarySlot &slot = m_temporary[size_t(index)];
        return slot.object && slot.root == id.entity()->rootEntity() ? slot.object.get() : nullptr;
    }
    // The free slot for a temporary id, made room for; null when the id
    // goes to the hash.
    TemporarySlot *temporarySlot(const ObjectID &id);
    std::vector<TemporarySlot> m_temporary; // slot i holds key -(m_temporaryBase + i)
    qint64 m_temporaryBase = 0;
    size_t m_temporaryCount = 0;
    std::unordered_map<ObjectID, std::unique_ptr<ManagedObject>, IdHash> m_others;
};

} // namespace mirvo
