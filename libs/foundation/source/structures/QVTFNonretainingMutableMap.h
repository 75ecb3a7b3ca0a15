#pragma once

#include "structures/QVTFNonretainingMutableCollection.h"

#include <QHash>

// A dictionary whose values are objects it does not own; keys are copied.
// The owner of the objects removes them before they go away.
template <typename Key, typename T>
class QVTFNonretainingMutableMap
{
public:
    using KeyEnumerator = QVTFNonretainingMutableCollectionEnumerator<Key>;

    QVTFNonretainingMutableMap() = default;
    explicit QVTFNonretainingMutableMap(qsizetype capacity) { m_realDictionary.reserve(capacity); }

    // A null object removes the key.
    void setObject(T *object, const Key &key)
    {
        if (object)
            m_realDictionary.insert(key, object);
        else
            m_realDictionary.remove(key);
    }
    // The object, or null.
    T *objectForKey(const Key &key) const { return m_realDictionary.value(key, nullptr); }
    void removeObjectForKey(const Key &key) { m_realDictionary.remove(key); }
    qsizetype count() const { return m_realDictionary.size(); }

    KeyEnumerator keyEnumerator() const { return KeyEnumerator(m_realDictionary.keys()); }

    // Loops run over the keys, in no particular order; the map must not
    // change while they run.
    class KeyIterator
    {
    public:
        using Inner = typename QHash<Key, T *>::const_iterator;
        explicit KeyIterator(Inner inner) : m_inner(inner) {}
        const Key &operator*() const { return m_inner.key(); }
        KeyIterator &operator++()
        {
            ++m_inner;
            return *this;
        }
        bool operator==(const KeyIterator &other) const { return m_inner == other.m_inner; }
        bool operator!=(const KeyIterator &other) const { return m_inner != other.m_inner; }

    private:
        Inner m_inner;
    };
    KeyIterator begin() const { return KeyIterator(m_realDictionary.cbegin()); }
    KeyIterator end() const { return KeyIterator(m_realDictionary.cend()); }

private:
    QHash<Key, T *> m_realDictionary;
};
