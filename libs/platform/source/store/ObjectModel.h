#pragma once

#include "core/Error.h"
#include "store/EntityDescription.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace mirvo {

class ManagedObject;

// Metadata keys the store keeps for itself; every other key of the
// metadata dictionary belongs to the application.
inline constexpr auto kStoreUUIDKey = "MirvoStoreUUID";
inline constexpr auto kStoreTypeKey = "MirvoStoreType";                      // "SQLite"
inline constexpr auto kStoreModelVersionIdentifierKey = "MirvoModelVersionIdentifier";
inline constexpr auto kStoreEntityVersionHashesKey = "MirvoEntityVersionHashes"; // map entity -> data
inline constexpr auto kStoreModelDescriptionKey = "MirvoModelDescription";       // StoreDescription::toPropertyList

// The entities of a document, declared in C++. Build it with addEntity,
// then finalize(); afterwards it is immutable and shared (read from any
// thread) by the coordinator and every context.
class ObjectModel
{
public:
    using Factory = std::function<std::unique_ptr<ManagedObject>()>;

    ObjectModel() = default;
    ObjectModel(const ObjectModel &) = delete;
    ObjectModel &operator=(const ObjectModel &) = delete;

    EntityDescription &addEntity(const QString &name);

    // Objects of the entity (and of its subentities without a class of
    // their own) are made by the factory; entities without one get a plain
    // ManagedObject.
    void registerClass(const QString &entityName, Factory factory);

    // The model's name; finalize() makes the identifier of this version of
    // the model from it and the model's shape ("<name>-<hex digits>"), so
    // any change of what the store keeps gives a new identifier.
    void setVersionName(const QString &name) { m_versionName = name; }
    const QString &versionName() const { return m_versionName; }
    const QString &versionIdentifier() const { return m_versionIdentifier; }

    // The identifiers of every earlier version of this model whose stores
    // kept their description: a store of one of them is upgraded; a store
    // with a description of any other version is taken for a newer one.
    void setEarlierVersionIdentifiers(const QStringList &identifiers) { m_earlierVersions = identifiers; }
    const QStringList &earlierVersionIdentifiers() const { return m_earlierVersions; }

    // Resolves parents, destinations and inverses, lays out the values and
    // computes the version hashes. Refuses names that are not identifiers,
    // unknown entities, inverses that do not point back, and more than 250
    // entities or 1000 properties.
    bool finalize(Error *error);
    bool isFinalized() const { return m_finalized; }

    const EntityDescription *entityNamed(const QString &name) const { return m_byName.value(name); }
    const std::vector<std::unique_ptr<EntityDescription>> &entities() const { return m_entities; }
    const EntityDescription *entityAt(int index) const
    {
        return index >= 0 && index < int(m_entities.size()) ? m_entities[size_t(index)].get() : nullptr;
    }
    int propertyCount() const { return m_propertyCount; }

    // Entity name -> versionHash(), as the store keeps them.
    QVariantMap entityVersionHashes() const;

    // Whether a store whose metadata is given was made with this model:
    // the same entities with the same version hashes.
    bool isConfigurationCompatibleWithStoreMetadata(const QVariantMap &metadata) const;

    std::unique_ptr<ManagedObject> makeObject(const EntityDescription *entity) const;

private:
    bool fail(Error *error, const QString &text) const;
    void computeDependents();
    void resolveFactories();

    std::vector<std::unique_ptr<EntityDescription>> m_entities;
    QHash<QString, EntityDescription *> m_byName;
    QHash<QString, Factory> m_factories;
    QString m_versionName;
    QString m_versionIdentifier;
    QStringList m_earlierVersions;
    int m_propertyCount = 0;
    bool m_finalized = false;
};

} // namespace mirvo
