#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

namespace mirvo {

// An unordered collection of distinct values, the form a set takes inside a
// QVariant (archives, predicates, dynamic dictionaries). Membership is by
// QVariant equality. Building from arbitrary values checks each against
// the members so far, so keep such sets small; fromDistinctValues() skips it.
class VariantSet
{
public:
    VariantSet() = default;
    explicit VariantSet(const QVariantList &values);

    // For values the caller already knows to be distinct (the members of a
    // stored to-many, say): no pairwise check, so large sets stay linear.
    static VariantSet fromDistinctValues(QVariantList values);

    // Adds the value unless an equal one is present; answers whether it was added.
    bool insert(const QVariant &value);
    bool contains(const QVariant &value) const { return m_values.contains(value); }
    bool remove(const QVariant &value) { return m_values.removeOne(value); }

    const QVariantList &values() const { return m_values; }
    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }

    // Equal when both hold the same values, in any order.
    friend bool operator==(const VariantSet &a, const VariantSet &b);

private:
    QVariantList m_values;
};

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::VariantSet)
