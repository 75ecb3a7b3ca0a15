#pragma once

#include "store/EntityDescription.h"

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>

namespace mirvo {

// The identity of a stored object: its entity and its row. Permanent ids
// (key > 0) name the same row in every context of the coordinator;
// temporary ids (key < 0) are given to inserted objects until their first
// save and mean nothing outside their context. A null id names nothing.
class ObjectID
{
public:
    ObjectID() = default;
    ObjectID(const EntityDescription *entity, qint64 key) : m_entity(entity), m_key(key) { }

    bool isNull() const { return m_entity == nullptr; }
    bool isTemporaryID() const { return m_key < 0; }
    const EntityDescription *entity() const { return m_entity; }
    // The row number of a permanent id.
    qint64 primaryKey() const { return m_key > 0 ? m_key : 0; }
    qint64 key() const { return m_key; }

    // "Entity/p42" for a permanent id, "Entity/t7" for a temporary one.
    // Stable for the life of the row; the coordinator adds the store's
    // identity for a form that names one store among several.
    QString toString() const;

    friend bool operator==(const ObjectID &a, const ObjectID &b)
    {
        // Rows are numbered per root table, so the root decides.
        return a.m_key == b.m_key
            && (a.m_entity == b.m_entity
                || (a.m_entity && b.m_entity && a.m_entity->rootEntity() == b.m_entity->rootEntity()));
    }
    friend bool operator!=(const ObjectID &a, const ObjectID &b) { return !(a == b); }
    friend size_t qHash(const ObjectID &id, size_t seed = 0)
    {
        return qHashMulti(seed, id.m_entity ? id.m_entity->rootEntity() : nullptr, id.m_key);
    }

private:
    const EntityDescription *m_entity = nullptr;
    qint64 m_key = 0;
};

using ObjectIDList = QList<ObjectID>;

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::ObjectID)
Q_DECLARE_METATYPE(mirvo::ObjectIDList)
