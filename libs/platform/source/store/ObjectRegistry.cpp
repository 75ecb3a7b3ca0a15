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
    if (row >= rows.size())
        rows.resize(std::max(row + 1, rows.size() * 2));
    return rows[row];
}

std::unique_ptr<ManagedObject> ObjectRegistry::take(const ObjectID &id)
{
    if (inRowIndex(id)) {
        const size_t table = tableOf(id);
        const size_t row = size_t(id.key());
        if (table >= m_rows.size() || row >= m_rows[table].size() || !m_rows[table][row])
            return nullptr;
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
    m_others.clear();
}

} // namespace mirvo
