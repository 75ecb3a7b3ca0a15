#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "notifications/ObserverToken.h"
#include "predicate/KeyValueCoding.h"
#include "store/ObjectID.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace mirvo {

class ManagedObjectContext;
class RelationshipSet;

// A few attributes of one entity as the nil bits of its objects' values,
// so that whether any of them has a value is one test per word of bits.
class AttributeSet
{
public:
    AttributeSet() = default;
    AttributeSet(const EntityDescription *entity, std::initializer_list<const PropertyDescription *> attributes);

private:
    friend class ManagedObject;
    const EntityDescription *m_entity = nullptr;
    std::vector<std::pair<int, quint64>> m_words; // word of the nil bits, bits
};

// One stored object: a plain C++ object owned by its context, one instance
// per row per context. Classes of entities derive from it (registered on
// the model by entity name) and add typed accessors over the value slots.
//
// Values are read through the key (a hash look-up) or through the property
// description (an array index); subclasses keep the descriptions they use.
// Reading a fault loads its row first. Setting a value keeps inverse
// relationships, registers the change for undo and tells observers.
//
// Nil is a value of its own for every type: a Boolean attribute may be
// YES, NO or nil; the typed readers answer nullopt (or a null QString /
// QByteArray / invalid QDateTime) for nil.
class ManagedObject : public KeyValueCoding
{
public:
    ManagedObject();
    ~ManagedObject() override;
    ManagedObject(const ManagedObject &) = delete;
    ManagedObject &operator=(const ManagedObject &) = delete;

    // Objects a context makes come from its arena (ObjectArena::current()),
    // others from the heap; either way delete gives them back.
    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size);

    ManagedObjectContext *managedObjectContext() const { return m_context; }
    const EntityDescription *entity() const { return m_entity; }
    ObjectID objectID() const { return ObjectID(m_entity, m_key); }

    bool isInserted() const { return (m_flags & Inserted) && !(m_flags & Deleted); }
    bool isDeleted() const { return m_flags & Deleted; }
    // Changed since the last save (not inserted, not deleted).
    bool isUpdated() const { return (m_flags & Updated) && !(m_flags & (Inserted | Deleted)); }
    bool hasChanges() const { return m_flags & (Inserted | Deleted | Updated); }
    bool isFault() const { return m_values == nullptr && !(m_flags & Invalid); }
    // The row is gone (deleted and saved, or deleted by another context's
    // save that was merged); values read as nil.
    bool isInvalid() const { return m_flags & Invalid; }
    // Loads a fault's row now (a no-op for loaded objects).
    void fireFault() const;

    // Generic values: plain values as KeyValueCoding describes them,
    // ObjectReference for to-ones, VariantSet (QVariantList when ordered)
    // of ObjectReference for to-manys.
    QVariant valueForKey(const QString &key) const override;
    QVariant value(const PropertyDescription *property) const;
    // Converts the value to the attribute's type (numbers between integer
    // types and Decimal, texts, dates); refuses what does not convert and
    // unknown keys. To-ones take ObjectReference or nullptr values.
    bool setValue(const QString &key, const QVariant &value, Error *error = nullptr);
    bool setValue(const PropertyDescription *property, const QVariant &value, Error *error = nullptr);

    // Typed attribute readers and writers. A key of another type reads as
    // nil; a writer of the wrong type does nothing (and says so in debug).
    std::optional<Decimal> decimalValue(const QString &key) const { return decimalValue(property(key)); }
    std::optional<Decimal> decimalValue(const PropertyDescription *property) const;
    void setDecimalValue(const QString &key, const std::optional<Decimal> &value) { setDecimalValue(property(key), value); }
    void setDecimalValue(const PropertyDescription *property, const std::optional<Decimal> &value);

    std::optional<qint64> integerValue(const QString &key) const { return integerValue(property(key)); }
    std::optional<qint64> integerValue(const PropertyDescription *property) const;
    void setIntegerValue(const QString &key, std::optional<qint64> value) { setIntegerValue(property(key), value); }
    void setIntegerValue(const PropertyDescription *property, std::optional<qint64> value);

    std::optional<bool> boolValue(const QString &key) const { return boolValue(property(key)); }
    std::optional<bool> boolValue(const PropertyDescription *property) const;
    void setBoolValue(const QString &key, std::optional<bool> value) { setBoolValue(property(key), value); }
    void setBoolValue(const PropertyDescription *property, std::optional<bool> value);

    std::optional<double> doubleValue(const QString &key) const { return doubleValue(property(key)); }
    std::optional<double> doubleValue(const PropertyDescription *property) const;
    void setDoubleValue(const QString &key, std::optional<double> value) { setDoubleValue(property(key), value); }
    void setDoubleValue(const PropertyDescription *property, std::optional<double> value);

    QString stringValue(const QString &key) const { return stringValue(property(key)); }
    QString stringValue(const PropertyDescription *property) const;
    void setStringValue(const QString &key, const QString &value) { setStringValue(property(key), value); }
    void setStringValue(const PropertyDescription *property, const QString &value);

    QDateTime dateValue(const QString &key) const { return dateValue(property(key)); }
    QDateTime dateValue(const PropertyDescription *property) const;
    void setDateValue(const QString &key, const QDateTime &value) { setDateValue(property(key), value); }
    void setDateValue(const PropertyDescription *property, const QDateTime &value);
    // The date as it is kept, UTC milliseconds, without making a QDateTime.
    std::optional<qint64> dateMilliseconds(const PropertyDescription *property) const;
    void setDateMilliseconds(const PropertyDescription *property, std::optional<qint64> milliseconds);
    // Whether any of the attributes has a value (is not nil), without
    // reading one; for objects of the set's entity (others answer false).
    bool hasAnyValue(const AttributeSet &attributes) const;

    QByteArray dataValue(const QString &key) const { return dataValue(property(key)); }
    QByteArray dataValue(const PropertyDescription *property) const;
    void setDataValue(const QString &key, const QByteArray &value) { setDataValue(property(key), value); }
    void setDataValue(const PropertyDescription *property, const QByteArray &value);

    // Relationships. To-manys load on first use (one query, whole rows);
    // their order is insertion order unless the relationship is ordered,
    // in which case it is the kept order.
    ManagedObject *toOne(const QString &key) const { return toOne(property(key)); }
    ManagedObject *toOne(const PropertyDescription *property) const;
    void setToOne(const QString &key, ManagedObject *object) { setToOne(property(key), object); }
    void setToOne(const PropertyDescription *property, ManagedObject *object);

    const std::vector<ManagedObject *> &toMany(const QString &key) const { return toMany(property(key)); }
    const std::vector<ManagedObject *> &toMany(const PropertyDescription *property) const;
    bool toManyContains(const PropertyDescription *property, const ManagedObject *object) const;
    void addToMany(const QString &key, ManagedObject *object) { addToMany(property(key), object); }
    void addToMany(const PropertyDescription *property, ManagedObject *object);
    void removeFromMany(const QString &key, ManagedObject *object) { removeFromMany(property(key), object); }
    void removeFromMany(const PropertyDescription *property, ManagedObject *object);
    void setToMany(const PropertyDescription *property, const std::vector<ManagedObject *> &objects);

    // The values as they were at the last save or fetch, and the keys
    // changed since (stored attributes and to-ones).
    QVariant committedValue(const PropertyDescription *property) const;
    QStringList changedKeys() const;
    // The same as bits by index in the entity's properties; none for an
    // entity of more than 64 properties.
    std::optional<quint64> changedRowMask() const;

    // Called for every change of the key on this object, and of the keys
    // that declare it in keyPathsForValuesAffecting; on the context's thread.
    using ChangeHandler = std::function<void(ManagedObject *object, const QString &key)>;
    [[nodiscard]] ObserverToken addObserver(const QString &key, ChangeHandler handler);

    const PropertyDescription *property(const QString &key) const
    {
        return m_entity ? m_entity->propertyNamed(key) : nullptr;
    }

    bool isSameObject(const KeyValueCoding &other) const override { return this == &other; }
    QString predicateDescription() const override { return objectID().toString(); }

    // Lifecycle hooks.
    virtual void awakeFromInsert() { }
    virtual void awakeFromFetch() { }
    // Before validation in a save; changes made here are saved too.
    virtual void willSave() { }
    virtual void didTurnIntoFault() { }
    // Per-key validation, in setValue with validation and in every save
    // for each stored key. May replace the value. The base accepts.
    virtual bool validateValue(const QString &key, QVariant &value, Error *error);
    // Whether validateValue checks or replaces the attribute's value. A save
    // runs validateValue only where this answers true (the base: every
    // attribute); a subclass that checks a few keys names them here, which
    // spares its other attributes a variant each at every save.
    virtual bool validatesValue(const PropertyDescription *attribute) const;
    // Run by save for deleted objects; the base refuses when a relationship
    // with the Deny rule is not empty.
    virtual bool validateForDelete(Error *error);
    virtual bool validateForInsert(Error *error);
    virtual bool validateForUpdate(Error *error);

    // setValue after validateValue (which may replace the value).
    bool validateAndSetValue(const QString &key, const QVariant &value, Error *error);

private:
    friend class ManagedObjectContext;
    friend class ObjectValues;
    friend class ContextSaver;
    friend class ContextFetcher;

    enum Flag : quint32 {
        Inserted = 0x1,
        Deleted = 0x2,
        Updated = 0x4,
        Invalid = 0x8,
        PendingInsert = 0x10, // not yet announced in objects-did-change
        PendingUpdate = 0x20,
        PendingDelete = 0x40,
        Awake = 0x80,
        InChangedList = 0x100,
        InPendingList = 0x200,
        PartlyLoaded = 0x400, // the values of some keys only (FetchRequest::propertiesToFetch)
    };

    bool validateAttributes(Error *error);
    bool rowValueChanged(const PropertyDescription *property) const; // loaded values only
    // The whole row (a partly loaded object reads the rest of it).
    bool ensureLoaded() const;
    // The row as far as the property needs: a partly loaded object holding
    // it reads nothing.
    bool ensureLoaded(const PropertyDescription *property) const;
    RelationshipSet *relationshipSet(const PropertyDescription *property, bool load) const;
    void writeValue(const PropertyDescription *property, const QVariant &value);
    // writeValue for a slot that keeps a T, without variants.
    template <typename T>
    void writeScalar(const PropertyDescription *property, std::optional<T> value);
    void rawSetToOne(const PropertyDescription *property, ManagedObject *object);
    void willChange(const PropertyDescription *property);
    void didChange(const PropertyDescription *property);

    ManagedObjectContext *m_context = nullptr;
    const EntityDescription *m_entity = nullptr;
    qint64 m_key = 0;
    qint64 m_version = 0;
    std::byte *m_values = nullptr;   // null while a fault
    std::byte *m_snapshot = nullptr; // committed values, kept only while changed
    quint32 m_flags = 0;
    quint32 m_saveIndex = 0; // position among the objects a save inserts (fills padding)
};

using ManagedObjectList = QList<ManagedObject *>;

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::ManagedObjectList)
