#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace mirvo {

class EntityDescription;
class ManagedObject;
class ObjectModel;

enum class AttributeType {
    Integer16,
    Integer32,
    Integer64,
    Decimal,
    Double,
    String,
    Boolean, // nil is kept apart from NO
    Date,    // QDateTime, millisecond precision, UTC in the store
    Binary,
};

enum class DeleteRule {
    Nullify, // the destinations forget the deleted object
    Cascade, // the destinations are deleted too
    Deny,    // a save fails while the relationship is not empty
    NoAction,
};

// One attribute or relationship of an entity. Built through
// EntityDescription::addAttribute / addRelationship, resolved by
// ObjectModel::finalize; read-only afterwards.
class PropertyDescription
{
public:
    enum class Kind { Attribute, Relationship };

    const QString &name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool isAttribute() const { return m_kind == Kind::Attribute; }
    bool isRelationship() const { return m_kind == Kind::Relationship; }
    bool isOptional() const { return m_optional; }
    // Index of the property among all properties of every entity that has
    // it: inherited properties keep their parent's index.
    int index() const { return m_index; }
    const EntityDescription *entity() const { return m_entity; }

    // Attributes
    AttributeType attributeType() const { return m_type; }
    const QVariant &defaultValue() const { return m_default; }
    bool isTransient() const { return m_transient; }
    bool isIndexed() const { return m_indexed; }

    // Relationships
    bool isToMany() const { return m_toMany; }
    bool isToOne() const { return isRelationship() && !m_toMany; }
    bool isOrdered() const { return m_ordered; }
    DeleteRule deleteRule() const { return m_deleteRule; }
    const EntityDescription *destinationEntity() const { return m_destination; }
    const PropertyDescription *inverseRelationship() const { return m_inverse; }
    bool isManyToMany() const { return m_toMany && m_inverse && m_inverse->m_toMany; }
    // Attributes of the destination that the store copies onto this
    // object's row (to-one only), so fetches sort and filter by
    // "relationship.key" without a join.
    const QStringList &mirroredKeys() const { return m_mirrored; }

    // Stored in the row (attributes that are not transient, to-ones).
    bool isStoredInRow() const { return (isAttribute() && !m_transient) || isToOne(); }

    // Fluent set-up, before the model is finalized.
    PropertyDescription &setOptional(bool optional) { m_optional = optional; return *this; }
    PropertyDescription &setDefaultValue(const QVariant &value) { m_default = value; return *this; }
    PropertyDescription &setTransient(bool transient) { m_transient = transient; return *this; }
    PropertyDescription &setIndexed(bool indexed) { m_indexed = indexed; return *this; }
    PropertyDescription &setDeleteRule(DeleteRule rule) { m_deleteRule = rule; return *this; }
    PropertyDescription &setOrdered(bool ordered) { m_ordered = ordered; return *this; }
    PropertyDescription &setMirroredKeys(const QStringList &keys) { m_mirrored = keys; return *this; }

private:
    friend class EntityDescription;
    friend class ObjectModel;

    QString m_name;
    Kind m_kind = Kind::Attribute;
    bool m_optional = true;
    AttributeType m_type = AttributeType::String;
    QVariant m_default;
    bool m_transient = false;
    bool m_indexed = false;
    bool m_toMany = false;
    bool m_ordered = false;
    DeleteRule m_deleteRule = DeleteRule::Nullify;
    QString m_destinationName;
    QString m_inverseName;
    QStringList m_mirrored;

    int m_index = -1;
    const EntityDescription *m_entity = nullptr;
    const EntityDescription *m_destination = nullptr;
    const PropertyDescription *m_inverse = nullptr;
};

// Where each property of an entity lives in an object's value block: a bit
// per property for nil, then the values at fixed offsets (largest first).
struct ValueLayout
{
    struct Slot
    {
        int offset = -1; // -1: the entity has no such property
        int nilBit = -1;
        enum class Storage : quint8 { None, Int64, Double, Bool, Decimal, String, Bytes, Date, ToOne, ToMany } storage =
            Storage::None;
    };
    std::vector<Slot> entries; // by property index (model-wide)
    int nilWords = 0;
    int size = 0;
    // What a new block starts as, copied whole: every slot nil and empty.
    // Texts and data are not copied as bytes; their offsets are kept to be
    // constructed in each block. The second also holds the defaults of the
    // plainly copied kinds (numbers, flags, decimals, dates), what a newly
    // inserted object starts with.
    std::vector<std::byte> blank;
    std::vector<std::byte> blankWithDefaults;
    std::vector<int> textOffsets;
    std::vector<int> bytesOffsets;
    std::vector<int> toManyOffsets;
};

// An entity of the model: its name, parent, properties, and what the store
// and the objects need to know about it.
class EntityDescription
{
public:
    const QString &name() const { return m_name; }
    const QString &parentName() const { return m_parentName; }
    bool isAbstract() const { return m_abstract; }
    const EntityDescription *superentity() const { return m_parent; }
    const EntityDescription *rootEntity() const { return m_root; }
    const QList<const EntityDescription *> &subentities() const { return m_subentities; }
    // This entity and every entity below it, this one first.
    const QList<const EntityDescription *> &selfAndDescendants() const { return m_family; }
    bool isKindOfEntity(const EntityDescription *other) const;

    // Own and inherited properties, inherited first.
    const QList<const PropertyDescription *> &properties() const { return m_all; }
    const PropertyDescription *propertyNamed(const QString &name) const;

    // Keys whose changes change `key` too, as key paths: "amount", or
    // "transaction.date" through a relationship with an inverse.
    const QHash<QString, QStringList> &keyPathsForValuesAffecting() const { return m_affecting; }
    QStringList keyPathsForValuesAffectingValueForKey(const QString &key) const { return m_affecting.value(key); }

    // Compound indexes over key paths of this entity (attributes, to-ones,
    // mirrored "relationship.key" paths).
    const QList<QStringList> &indexes() const { return m_indexes; }

    // SHA-1 of the stored shape: name, parent, stored attributes with
    // types, relationships with destinations. Transients, defaults, delete
    // rules and indexes do not change it.
    const QByteArray &versionHash() const { return m_versionHash; }

    // Index of the entity in its model (stable for one model).
    int entityIndex() const { return m_entityIndex; }
    const ObjectModel *model() const { return m_model; }
    const ValueLayout &layout() const { return m_layout; }
    // The attributes with a default, each with its default already in the
    // attribute's type: what a new object starts with.
    struct InitialValue
    {
        const PropertyDescription *property = nullptr;
        QVariant value;
    };
    const std::vector<InitialValue> &initialValues() const { return m_initialValues; }
    // A number no other entity of the process ever has, not even one made
    // later at the same address: caches keyed by it cannot go stale.
    quint64 serial() const { return m_serial; }

    // The inverse of keyPathsForValuesAffecting: who must hear that `key`
    // of an object of this entity changed. `via` is empty for the object
    // itself, else the relationship that leads to the dependent objects.
    struct DependentKey
    {
        const PropertyDescription *via = nullptr;
        QString key;
    };
    const QList<DependentKey> &dependentKeys(const QString &key) const;

    // Set-up, before the model is finalized.
    PropertyDescription &addAttribute(const QString &name, AttributeType type);
    PropertyDescription &addRelationship(const QString &name, const QString &destination, const QString &inverse,
                                          bool toMany);
    EntityDescription &setParent(const QString &parent) { m_parentName = parent; return *this; }
    EntityDescription &setAbstract(bool abstract) { m_abstract = abstract; return *this; }
    EntityDescription &setKeyPathsForValuesAffecting(const QString &key, const QStringList &keyPaths)
    {
        m_affecting.insert(key, keyPaths);
        return *this;
    }
    EntityDescription &addIndex(const QStringList &keyPaths) { m_indexes.append(keyPaths); return *this; }

private:
    friend class ObjectModel;

    static quint64 nextSerial();

    QString m_name;
    QString m_parentName;
    bool m_abstract = false;
    std::vector<std::unique_ptr<PropertyDescription>> m_own;
    QHash<QString, QStringList> m_affecting;
    QList<QStringList> m_indexes;

    const ObjectModel *m_model = nullptr;
    int m_entityIndex = -1;
    const EntityDescription *m_parent = nullptr;
    const EntityDescription *m_root = nullptr;
    QList<const EntityDescription *> m_subentities;
    QList<const EntityDescription *> m_family;
    QList<const PropertyDescription *> m_all;
    QHash<QString, const PropertyDescription *> m_byName;
    QByteArray m_versionHash;
    ValueLayout m_layout;
    std::vector<InitialValue> m_initialValues;
    // The class its objects are made of (its own or the nearest ancestor's
    // registration), resolved once rather than by name per object.
    std::function<std::unique_ptr<ManagedObject>()> m_factory;
    quint64 m_serial = nextSerial();
    QHash<QString, QList<DependentKey>> m_dependents;
};

} // namespace mirvo
