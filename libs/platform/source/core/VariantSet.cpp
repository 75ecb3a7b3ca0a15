/*
 * Keeps the members in a plain list that is searched linearly, with insert() as the gate that
 * keeps them distinct.
 */
#include "core/VariantSet.h"

namespace mirvo {

VariantSet::VariantSet(const QVariantList &values)
{
    m_values.reserve(values.size());
    for (const QVariant &value : values)
        insert(value);
}

VariantSet VariantSet::fromDistinctValues(QVariantList values)
{
    VariantSet set;
    set.m_values = std::move(values);
    return set;
}

bool VariantSet::insert(const QVariant &value)
{
    if (m_values.contains(value))
        return false;
    m_values.append(value);
    return true;
}

bool operator==(const VariantSet &a, const VariantSet &b)
{
    if (a.size() != b.size())
        return false;
    // Members are distinct and the sizes match, so finding each of a's in b is enough.
    for (const QVariant &value : a.m_values) {
        if (!b.contains(value))
            return false;
    }
    return true;
}

} // namespace mirvo
