#include "store/ObjectRegistry.h"

namespace mirvo {

std::unique_ptr<ManagedObject> ObjectRegistry::take(const ObjectID &id)
{
    if (id.isNull() || m_slots.empty())
        return nullptr;
    size_t hole = probe(id.entity()->rootEntity(), id.key());
    if (!m_slots[hole].root)
        return nullptr;
    std::unique_ptr<ManagedObject> object = std::move(m_slots[hole].object);
    --m_size;
    // Backward-shift deletion: pull later members of the run into the hole
    // unless their home lies after it, so probes never meet a gap early.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = (hole + 1) & mask; m_slots[i].root; i = (i + 1) & mask) {
        const size_t h = home(m_slots[i].root, m_slots[i].key);
        const bool stays = hole <= i ? (hole < h && h <= i) : (hole < h || h <= i);
        if (stays)
            continue;
        m_slots[hole] = std::move(m_slots[i]);
        hole = i;
    }
    m_slots[hole] = Slot();
    return object;
}

void ObjectRegistry::reserve(size_t count)
{
    size_t capacity = m_slots.size();
    if (count * 10 <= capacity * 7)
        return;
    if (capacity == 0)
        capacity = 64;
    while (count * 10 > capacity * 7)
        capacity *= 2;
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
    m_shift = 64;
    for (size_t c = capacity; c > 1; c /= 2)
        --m_shift;
    for (Slot &slot : old) {
        if (!slot.root)
            continue;
        m_slots[probe(slot.root, slot.key)] = std::move(slot);
    }
}

void ObjectRegistry::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_size = 0;
    m_shift = 64;
}

} // namespace mirvo
