#pragma once

#include <QList>
#include <QSet>

// Walks a snapshot of a container's elements, so later changes to the
// container do not disturb it.
template <typename Element>
class QVTFNonretainingMutableCollectionEnumerator
{
public:
    explicit QVTFNonretainingMutableCollectionEnumerator(QList<Element> elements)
        : m_elements(std::move(elements))
    {
    }

    // The next element, or a default-constructed one (null for pointers)
    // when all have been answered.
    Element nextObject()
    {
        if (m_position >= m_elements.size())
            return Element();
        return m_elements.at(m_position++);
    }

    // The elements not answered yet; the enumerator is finished afterwards.
    QList<Element> allObjects()
    {
        const QList<Element> rest = m_elements.mid(m_position);
        m_position = m_elements.size();
        return rest;
    }

private:
    QList<Element> m_elements;
    qsizetype m_position = 0;
};

// A set of objects held by address, without owning them: two distinct but
// equal objects are two members, the same object added twice is one. The
// owner of the objects removes them before they go away.
template <typename T>
class QVTFNonretainingMutableCollection
{
public:
    using Enumerator = QVTFNonretainingMutableCollectionEnumerator<T *>;
    using const_iterator = typename QSet<T *>::const_iterator;

    QVTFNonretainingMutableCollection() = default;
    explicit QVTFNonretainingMutableCollection(qsizetype capacity) { m_realSet.reserve(capacity); }

    // A null pointer is not a member.
    void addObject(T *object)
    {
        if (object)
            m_realSet.insert(object);
    }
    void removeObject(T *object) { m_realSet.remove(object); }
    qsizetype count() const { return m_realSet.size(); }
    // The member that is `object` itself, or null.
    T *member(T *object) const { return m_realSet.contains(object) ? object : nullptr; }

    Enumerator objectEnumerator() const { return Enumerator(m_realSet.values()); }

    // Members in no particular order; the set must not change while a loop
    // runs over it (use objectEnumerator() for that).
    const_iterator begin() const { return m_realSet.cbegin(); }
    const_iterator end() const { return m_realSet.cend(); }

private:
    QSet<T *> m_realSet;
};
