#pragma once

#include "decimal/Decimal.h"
#include "store/EntityDescription.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

namespace mirvo {

class ManagedObject;
class ObjectArena;

// A to-one value as an object keeps it: either the object itself (once
// looked up, and always for objects not yet saved) or the row it names,
// so fetching a line item does not make objects for what it points to.
struct ToOneRef
{
    static constexpr qint32 kPointer = -2;
    quint64 bits = 0;   // ManagedObject* or primary key
    qint32 entity = -1; // entity index, or kPointer
    qint32 unused = 0;

    ManagedObject *object() const { return entity == kPointer ? reinterpret_cast<ManagedObject *>(bits) : nullptr; }
};
static_assert(sizeof(ToOneRef) == 16);

// Objects added to or removed from one relationship since the last save.
// Most of these only grow (each posting or imported line item joins its
// account's unloaded set), so objects are appended and a hash of them is
// made only when one is looked up, dropping repeats then: as a set it
// never holds an object twice.
class DeltaMembers
{
public:
    bool isEmpty() const { return m_items.empty(); }
    bool contains(const ManagedObject *object) const;
    void insert(ManagedObject *object);
    bool remove(const ManagedObject *object);
    void clear();
    // Each member once.
    const std::vector<ManagedObject *> &members() const;

private:
    void index() const;

    mutable std::vector<ManagedObject *> m_items;
    mutable std::unique_ptr<QHash<const ManagedObject *, qsizetype>> m_index; // position + 1
};

// The members of one to-many relationship of one object. Until loaded it
// only records this context's unsaved additions and removals, which are
// replayed over the rows when it loads (and again when a merge drops it).
// Membership tests are constant time once the set grows past a few items.
class RelationshipSet
{
public:
    bool isLoaded() const { return m_loaded; }
    const std::vector<ManagedObject *> &items() const { return m_items; }
    bool contains(const ManagedObject *object) const;

    // Replaces the members with loaded rows, then replays the deltas.
    void load(std::vector<ManagedObject *> rows);
    // Back to unloaded; the deltas stay.
    void unload();

    // Change members; `track` records the change as a delta for a replay.
    bool add(ManagedObject *object, bool track);
    bool remove(ManagedObject *object, bool track, bool ordered);
    // Puts the members in the given order (the same members, rearranged).
    void reorder(std::vector<ManagedObject *> items);
    void clearDeltas()
    {
        m_added.clear();
        m_removed.clear();
        m_orderChanged = false;
    }
    // Members were added, removed or rearranged since the last save.
    bool orderChanged() const { return m_orderChanged; }
    const DeltaMembers &addedSinceSave() const { return m_added; }
    const DeltaMembers &removedSinceSave() const { return m_removed; }

    // Drops members that are no longer valid (deleted by a merged save).
    void purgeInvalid(quint64 epoch);

private:
    void rebuildIndex();
    qsizetype find(const ManagedObject *object) const;

    std::vector<ManagedObject *> m_items;
    std::unique_ptr<QHash<const ManagedObject *, qsizetype>> m_index; // position + 1, so 0 is absent
    DeltaMembers m_added;
    DeltaMembers m_removed;
    quint64 m_epoch = 0;
    bool m_loaded = false;
    bool m_orderChanged = false;
};

// The value block of an object: nil bits, then each property's slot at the
// offset its entity's layout gives. These helpers construct, copy, compare
// and destroy blocks; they know nothing of contexts.
class ObjectValues
{
public:
    using Storage = ValueLayout::Slot::Storage;

    // A new block of the entity, every slot nil; with the defaults of the
    // plainly copied kinds for an inserted object (texts and data with a
    // default are set by the caller).
    static std::byte *create(const EntityDescription *entity, bool withDefaults = false);
    // The same from an arena (the heap when null).
    static std::byte *create(const EntityDescription *entity, ObjectArena *arena, bool withDefaults = false);
    // Fills the layout's blank blocks from its slots and the entity's
    // initial values; done once, when the model is finalized.
    static void makeBlanks(const EntityDescription *entity, ValueLayout &layout);
    // Whether a slot of this kind is copied as bytes.
    static bool isPlainlyCopied(ValueLayout::Slot::Storage storage)
    {
        return storage != Storage::String && storage != Storage::Bytes;
    }
    static void destroy(const EntityDescription *entity, std::byte *block);
    // A copy of the values kept in rows (stored attributes, to-ones).
    static std::byte *copyStored(const EntityDescription *entity, const std::byte *block, ObjectArena *arena = nullptr);

    static const ValueLayout::Slot &slot(const EntityDescription *entity, const PropertyDescription *p)
    {
        return entity->layout().entries[size_t(p->index())];
    }
    static bool isNil(const std::byte *block, const ValueLayout::Slot &slot)
    {
        const auto *words = reinterpret_cast<const quint64 *>(block);
        return (words[slot.nilBit / 64] >> (slot.nilBit % 64)) & 1;
    }
    static void setNil(std::byte *block, const ValueLayout::Slot &slot, bool nil)
    {
        auto *words = reinterpret_cast<quint64 *>(block);
        const quint64 bit = quint64(1) << (slot.nilBit % 64);
        if (nil)
            words[slot.nilBit / 64] |= bit;
        else
            words[slot.nilBit / 64] &= ~bit;
    }
    template <typename T>
    static T &at(std::byte *block, const ValueLayout::Slot &slot)
    {
        return *std::launder(reinterpret_cast<T *>(block + slot.offset));
    }
    template <typename T>
    static const T &at(const std::byte *block, const ValueLayout::Slot &slot)
    {
        return *std::launder(reinterpret_cast<const T *>(block + slot.offset));
    }

    // Attribute values as QVariants (null for nil). Dates are kept as UTC
    // milliseconds and come back as UTC QDateTimes.
    static QVariant attribute(const std::byte *block, const ValueLayout::Slot &slot);
    // Stores an attribute value already converted to the slot's type
    // (see convert); a null QVariant stores nil.
    static void setAttribute(std::byte *block, const ValueLayout::Slot &slot, const QVariant &value);
    // Whether the block holds this (converted) value already.
    static bool sameAsValue(const std::byte *block, const ValueLayout::Slot &slot, const QVariant &value);
    // Whether two blocks hold the same attribute value.
    static bool sameAttribute(const std::byte *a, const std::byte *b, const ValueLayout::Slot &slot);

    // The value in the form the attribute keeps, or nullopt when it does
    // not convert. Null stays null.
    static std::optional<QVariant> convert(AttributeType type, const QVariant &value);
    // Whether an integer attribute of this type can hold `value`.
    static bool fitsInteger(AttributeType type, qint64 value);
};

} // namespace mirvo
