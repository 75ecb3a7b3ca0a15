#pragma once

#include "store/EntityDescription.h"
#include "store/ManagedObject.h"
#include "store/ObjectID.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace mirvo {

// The objects of one context by id, owned here. An open-addressing table
// (linear probing, at most 70% full) keeps id and object side by side, so
// a look-up reads one short run of slots instead of a chain of nodes spread
// over the heap: with hundreds of thousands of objects the registry is the
// table every fetch, insert and save touches most.
class ObjectRegistry
{
public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry &) = delete;
    ObjectRegistry &operator=(const ObjectRegistry &) = delete;

    size_t size() const { return m_size; }

    ManagedObject *find(const ObjectID &id) const
    {
        if (id.isNull() || m_slots.empty())
            return nullptr;
        const Slot &slot = m_slots[probe(id.entity()->rootEntity(), id.key())];
        return slot.root ? slot.object.get() : nullptr;
    }

    // The object registered for `id`, or the one `make()` answers, which is
    // registered then; `added` tells which.
    template <typename Make>
    ManagedObject *findOrAdd(const ObjectID &id, Make &&make, bool *added)
    {
        reserve(m_size + 1);
        const EntityDescription *root = id.entity()->rootEntity();
        Slot &slot = m_slots[probe(root, id.key())];
        *added = !slot.root;
        if (slot.root)
            return slot.object.get();
        std::unique_ptr<ManagedObject> object = std::forward<Make>(make)();
        ManagedObject *raw = object.get();
        slot.root = root;
        slot.key = id.key();
        slot.object = std::move(object);
        ++m_size;
        return raw;
    }

    // Registers an object under an id that has none.
    void insert(const ObjectID &id, std::unique_ptr<ManagedObject> object)
    {
        bool added = false;
        findOrAdd(id, [&] { return std::move(object); }, &added);
    }

    // Gives up the object registered for `id` (null when there is none).
    std::unique_ptr<ManagedObject> take(const ObjectID &id);

    // Room for `count` objects without growing.
    void reserve(size_t count);
    void clear();

private:
    struct Slot
    {
        const EntityDescription *root = nullptr; // null: free
        qint64 key = 0;
        std::unique_ptr<ManagedObject> object;
    };

    size_t home(const EntityDescription *root, qint64 key) const
    {
        // Fibonacci hashing of key and family: consecutive keys spread out.
        const quint64 mixed = (quint64(key) ^ (quint64(quintptr(root)) >> 4)) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> m_shift);
    }
    // The slot holding the id, or the free slot where it would go.
    size_t probe(const EntityDescription *root, qint64 key) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = home(root, key);; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (!slot.root || (slot.key == key && slot.root == root))
                return i;
        }
    }

    std::vector<Slot> m_slots; // a power of two in size, or empty
    size_t m_size = 0;
    int m_shift = 64;
};

} // namespace mirvo
