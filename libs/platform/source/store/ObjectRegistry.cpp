/*
 * Finds, grows and empties the storage behind the registry. rowSlot() and temporarySlot() make
 * room for an id and leave filling and counting to the caller, while take() and clear() keep the
 * counts that size() adds up in step themselves.
 */
#include "store/ObjectRegistry.h"

#include <algorithm>

namespace mirvo {

std::unique_ptr<ManagedObject> &ObjectRegistry::rowSlot(const ObjectID &id)
{
    const size_t table = tableOf(id);
    const size_t row = size_t(id.key());
    if (table >= m_rows.size())
        m_rows.resize(table + 1);
    std::vector<std::unique_ptr<ManagedObject>> &rows = m_rows[table];
    // Doubling keeps rows that arrive in key order from resizing the array one by one.
    if (row >= rows.size())
        rows.resize(std::max(row + 1, rows.size() * 2));
    return rows[row];
}

ObjectRegistry::TemporarySlot *ObjectRegistry::temporarySlot(const ObjectID &id)
{
    if (id.key() >= 0)
        return nullptr;
    if (m_temporaryCount == 0) {
        m_temporary.clear();
        m_temporaryBase = -id.key();
    }
    // With a base of 100, key -103 gives index 3; a key older than the base gives a negative index
    // and goes to the hash.
    const qint64 index = -id.key() - m_temporaryBase;
    if (index < 0 || index >= kRowIndexReach)
        return nullptr;
    const size_t slot = size_t(index);
    if (slot >= m_temporary.size()) {
        // Other contexts draw keys from the same sequence: a key far past
        // the end would leave the array mostly empty.
        if (slot >= 2 * m_temporary.size() + 4096)
            return nullptr;
        m_temporary.resize(std::max(slot + 1, m_temporary.size() * 2));
    }
    // An object of another root entity may already hold this key's slot.
    return m_temporary[slot].object ? nullptr : &m_temporary[slot];
}

std::unique_ptr<ManagedObject> ObjectRegistry::take(const ObjectID &id)
{
    if (findTemporary(id)) {
        TemporarySlot &slot = m_temporary[size_t(-id.key() - m_temporaryBase)];
        std::unique_ptr<ManagedObject> object = std::move(slot.object);
        slot.root = nullptr;
        if (--m_temporaryCount == 0)
            m_temporary.clear();
        return object;
    }
    if (inRowIndex(id)) {
        const size_t table = tableOf(id);
        const size_t row = size_t(id.key());
        if (table >= m_rows.size() || row >= m_rows[table].size() || !m_rows[table][row])
            return nullptr;
        // The emptied slot stays in place, since the other rows are found by their position.
        --m_indexed;
        return std::move(m_rows[table][row]);
    }
    const auto it = m_others.find(id);
    if (it == m_others.end())
        return nullptr;
    std::unique_ptr<ManagedObject> object = std::move(it->second);
    m_others.erase(it);
    return object;
}

void ObjectRegistry::clear()
{
    m_rows.clear();
    m_indexed = 0;
    m_temporary.clear();
    m_temporaryCount = 0;
    m_others.clear();
}

} // namespace mirvo
