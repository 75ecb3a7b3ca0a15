#pragma once

#include "core/Error.h"
#include "store/EntityDescription.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace mirvo {

class ObjectModel;
class StoreSchema;
struct StoreLayout;

// The model a store was written by, as the store keeps it beside its data:
// enough to read the file without that model's code, and to tell what an
// upgrade to another model has to add.
//
// The logical part (entities, parents, attributes with type, optionality,
// default and index, relationships with destination, kind, order and
// inverse, compound indexes) is the model's; the physical part (table,
// entity code, columns, join tables) is the store's own, and stays what it
// was written with across upgrades.
struct StoredAttribute
{
    QString name;
    AttributeType type = AttributeType::String;
    bool optional = true;
    QVariant defaultValue; // in column form (StoreSchema::toColumn); invalid for none
    bool indexed = false;
    QString column;

    bool operator==(const StoredAttribute &) const = default;
};

struct StoredRelationship
{
    QString name;
    QString destination;
    bool toMany = false;
    bool ordered = false;
    bool optional = true;
    QString inverse;
    QStringList mirroredKeys;
    QString column;    // a to-one's key column
    QString joinTable; // a many-to-many's join table, on the side that owns it

    bool operator==(const StoredRelationship &) const = default;
};

struct StoredEntity
{
    QString name;
    QString parent;
    bool abstract = false;
    QString table; // the family's table, for every member
    qint64 code = 0;
    std::vector<StoredAttribute> attributes;       // declared by this entity, by name
    std::vector<StoredRelationship> relationships; // declared by this entity, by name
    QList<QStringList> indexes;                    // compound, as declared

    const StoredAttribute *attribute(const QString &name) const;
    const StoredRelationship *relationship(const QString &name) const;
    bool operator==(const StoredEntity &) const = default;
};

class StoreDescription
{
public:
    QString versionIdentifier;
    std::vector<StoredEntity> entities; // by name
    // Codes of entities a later model removed: their rows stay in the file,
    // so the codes are never given to another entity.
    QList<qint64> retiredCodes;

    const StoredEntity *entity(const QString &name) const;
    StoredEntity *entity(const QString &name)
    {
        return const_cast<StoredEntity *>(std::as_const(*this).entity(name));
    }
    bool operator==(const StoreDescription &) const = default;

    // The model's logical part, without the names of any store.
    static StoreDescription describeModel(const ObjectModel &model);
    // The model as `schema` lays it out; the layout a description gives back.
    static StoreDescription describe(const StoreSchema &schema);
    StoreLayout layout() const;

    // The model's logical shape as canonical text, and the identifier made
    // from it: "<name>-<16 hex digits of its SHA-256>". Physical names do
    // not change it, so every store of one model has one identifier.
    QByteArray logicalText() const;
    static QString identifierFor(const QString &name, const QByteArray &logicalText);

    // The hash of one entity's stored shape, as ObjectModel::finalize makes
    // it for the model's entities (own and inherited properties).
    QByteArray versionHash(const QString &entity) const;

    QVariantMap toPropertyList() const;
    static std::optional<StoreDescription> fromPropertyList(const QVariant &value);

    // One entity's own and inherited attributes and relationships.
    std::vector<const StoredAttribute *> allAttributes(const QString &entity) const;
    std::vector<const StoredRelationship *> allRelationships(const QString &entity) const;
};

} // namespace mirvo
