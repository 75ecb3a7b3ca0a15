#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace mirvo {

class EntityMigrationPolicy;

// A relationship of the destination entity filled with the destination
// objects made for what a relationship of the source entity holds.
struct RelationshipMapping
{
    QString name;               // the destination relationship
    QString sourceRelationship; // the source relationship it is filled from
};

// How the objects of one source entity (its own objects, not those of its
// sub-entities) become objects of a destination entity.
struct EntityMapping
{
    QString name;
    QString sourceEntity;
    QString destinationEntity;
    // Destination attribute -> source attribute, where the names differ.
    // Every other destination attribute is copied from the source attribute
    // of the same name and type, when there is one.
    QHash<QString, QString> attributeSources;
    QSet<QString> excludedAttributes;
    // Left empty: every to-one of the destination entity that the source
    // entity has under the same name (to-one or to-many alike).
    std::vector<RelationshipMapping> relationshipMappings;
    bool defaultRelationshipMappings = true;
    // Null: the default policy.
    std::shared_ptr<EntityMigrationPolicy> policy;
};

// The entity mappings of one conversion, run in their order.
class MappingModel
{
public:
    EntityMapping &addEntityMapping(EntityMapping mapping)
    {
        m_mappings.push_back(std::move(mapping));
        return m_mappings.back();
    }
    const std::vector<EntityMapping> &entityMappings() const { return m_mappings; }
    std::vector<EntityMapping> &entityMappings() { return m_mappings; }
    const EntityMapping *entityMappingNamed(const QString &name) const
    {
        for (const EntityMapping &mapping : m_mappings)
            if (mapping.name == name)
                return &mapping;
        return nullptr;
    }

private:
    std::vector<EntityMapping> m_mappings;
};

} // namespace mirvo
