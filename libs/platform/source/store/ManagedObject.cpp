/*
 * Reads and changes one object's values, which lie in a block laid out by its entity's ValueLayout
 * and are loaded through the context when first needed. Readers make sure the key is loaded, then
 * go to its slot and nil bit. Setters return early when nothing would change; otherwise they keep
 * the saved values through willChange, register an undo step where one applies, write, and end in
 * didChange, which tells the context. Relationship setters also bring the inverse side along. The
 * snapshot willChange takes is what the changed-key methods compare the current block with.
 */
#include "store/ManagedObject.h"

#include "core/VariantSet.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectArena.h"
#include "store/ObjectValues.h"
#include "store/StoreError.h"

#include <QDebug>

#include <algorithm>

namespace mirvo {

namespace {

using Storage = ValueLayout::Slot::Storage;

// One shared empty list, so that toMany can answer a reference even when there is no set to refer
// to.
const std::vector<ManagedObject *> &noObjects()
{
    static const std::vector<ManagedObject *> none;
    return none;
}

// The key and the object's id travel in the info next to the text, so a caller can find the
// failing object and field without parsing the message.
Error keyError(int code, const ManagedObject *object, const QString &key, const QString &text)
{
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey), text);
    info.insert(QLatin1String(kStoreErrorKeyKey), key);
    info.insert(QLatin1String(kStoreErrorObjectIDKey), object->objectID().toString());
    return Error(kStoreErrorDomain, code, info);
}

} // namespace

ManagedObject::ManagedObject() = default;

void *ManagedObject::operator new(std::size_t size)
{
    return ObjectArena::allocate(ObjectArena::current(), size);
}

// Just the address and size are handed on. The arena current at this moment is not, as it may
// differ from the one current when the object was made.
void ManagedObject::operator delete(void *object, std::size_t size)
{
    ObjectArena::deallocate(object, size);
}

ManagedObject::~ManagedObject()
{
    // Both blocks are destroyed through the entity's layout, which says where their texts and data
    // lie; an object without an entity has no layout to go by. The snapshot is passed without a
    // check, though it is null as long as no stored key has changed.
    if (m_entity) {
        ObjectValues::destroy(m_entity, m_values);
        ObjectValues::destroy(m_entity, m_snapshot);
    }
}

// Answers whether the whole row is in m_values, loading it through the context if it is not. A
// failed load flags the object Invalid, so later calls answer false at once instead of asking for
// the row again.
bool ManagedObject::ensureLoaded() const
{
    // Tested before the Invalid flag: an object that holds its whole block still answers true when
    // it is flagged, so its last values stay readable.
    if (m_values && !(m_flags & PartlyLoaded))
        return true;
    if ((m_flags & Invalid) || !m_context)
        return false;
    auto *self = const_cast<ManagedObject *>(this);
    if (!m_context->loadRow(self, nullptr)) {
        self->m_flags |= Invalid;
        return false;
    }
    return true;
}

// Lets a key that a partial fetch brought be read without loading the rest. After a fetch of
// "amount" alone, reading "amount" uses the block as it is, while reading "date" loads the whole
// row. The setters use the other overload, so a change is made on a complete block.
bool ManagedObject::ensureLoaded(const PropertyDescription *property) const
{
    if (m_values && (!(m_flags & PartlyLoaded) || (m_context && m_context->holdsKey(this, property))))
        return true;
    return ensureLoaded();
}

void ManagedObject::fireFault() const
{
    ensureLoaded();
}

QVariant ManagedObject::valueForKey(const QString &key) const
{
    return value(property(key));
}

// Related objects come out wrapped as ObjectReference, the form setValue takes back. An ordered
// relationship gives a list, an unordered one a VariantSet. An unknown key and an object that
// cannot load both give an invalid variant.
QVariant ManagedObject::value(const PropertyDescription *p) const
{
    if (!p || !ensureLoaded(p))
        return {};
    if (p->isAttribute())
        return ObjectValues::attribute(m_values, ObjectValues::slot(m_entity, p));
    if (p->isToOne())
        return ObjectReference::toVariant(toOne(p));
    const auto &items = toMany(p);
    QVariantList list;
    list.reserve(qsizetype(items.size()));
    for (ManagedObject *o : items)
        list.append(ObjectReference::toVariant(o));
    if (p->isOrdered())
        return list;
    return QVariant::fromValue(VariantSet::fromDistinctValues(std::move(list)));
}

bool ManagedObject::setValue(const QString &key, const QVariant &value, Error *error)
{
    const PropertyDescription *p = property(key);
    if (!p) {
        setError(error, keyError(StoreUnknownKey, this, key,
                                 QStringLiteral("The entity %1 has no key \"%2\".").arg(m_entity ? m_entity->name() : QString(), key)));
        return false;
    }
    return setValue(p, value, error);
}

// The checked way in for variants: it verifies the value against the kind of property, reports a
// mismatch through `error`, and leaves the writing to writeValue, setToOne or setToMany. Undo
// steps of writeValue come back through here as well.
bool ManagedObject::setValue(const PropertyDescription *p, const QVariant &value, Error *error)
{
    if (!p || !m_entity || ObjectValues::slot(m_entity, p).offset < 0) {
        setError(error, keyError(StoreUnknownKey, this, p ? p->name() : QString(), QStringLiteral("Unknown key.")));
        return false;
    }
    if (p->isAttribute()) {
        const auto converted = ObjectValues::convert(p->attributeType(), value);
        if (!converted) {
            setError(error, keyError(StoreValidationValueInvalid, this, p->name(),
                                     QStringLiteral("The value for \"%1\" has the wrong type.").arg(p->name())));
            return false;
        }
        writeValue(p, *converted);
        return true;
    }
    // Nil succeeds with a null object, which clears a to-one. An object of another context, or of
    // an entity outside the destination's family, is refused, because a relationship must stay
    // within one context.
    auto toObject = [&](const QVariant &v, ManagedObject **out) {
        if (!v.isValid() || v.isNull()) {
            *out = nullptr;
            return true;
        }
        if (v.metaType() != QMetaType::fromType<ObjectReference>())
            return false;
        auto *o = const_cast<ManagedObject *>(dynamic_cast<const ManagedObject *>(v.value<ObjectReference>().object()));
        if (!o || o->m_context != m_context || !o->m_entity->isKindOfEntity(p->destinationEntity()))
            return false;
        *out = o;
        return true;
    };
    const Error wrong = keyError(StoreValidationValueInvalid, this, p->name(),
                                 QStringLiteral("The value for \"%1\" is not an object of the right entity in this context.").arg(p->name()));
    if (p->isToOne()) {
        ManagedObject *o = nullptr;
        if (!toObject(value, &o)) {
            setError(error, wrong);
            return false;
        }
        setToOne(p, o);
        return true;
    }
    // A null or invalid value passes all the branches and leaves `elements` empty, so it clears
    // the relationship. A value that is neither a set nor a list is an error.
    QVariantList elements;
    if (value.metaType() == QMetaType::fromType<VariantSet>())
        elements = value.value<VariantSet>().values();
    else if (value.typeId() == QMetaType::QVariantList)
        elements = value.toList();
    else if (value.isValid() && !value.isNull()) {
        setError(error, wrong);
        return false;
    }
    // All elements are checked before the first one is set, so one wrong element leaves the
    // relationship as it was.
    std::vector<ManagedObject *> objects;
    for (const QVariant &v : std::as_const(elements)) {
        ManagedObject *o = nullptr;
        // Unlike a to-one, a collection has no place for nil, so a nil element is an error.
        if (!toObject(v, &o) || !o) {
            setError(error, wrong);
            return false;
        }
        objects.push_back(o);
    }
    setToMany(p, objects);
    return true;
}

bool ManagedObject::validateAndSetValue(const QString &key, const QVariant &value, Error *error)
{
    // validateValue may replace the value it is given, so it works on a copy, and that copy is
    // what gets set.
    QVariant v = value;
    if (!validateValue(key, v, error))
        return false;
    return setValue(key, v, error);
}

// ---- typed accessors ------------------------------------------------------

#define MIRVO_SLOT_OR(wanted, fallback)                                                                             \
    if (!p || !m_entity)                                                                                            \
        return fallback;                                                                                            \
    const auto &s = ObjectValues::slot(m_entity, p);                                                                \
    if (s.storage != (wanted) || !ensureLoaded(p) || ObjectValues::isNil(m_values, s))                               \
        return fallback;

// The macro declares `s` and returns the fallback for a null key, a key of another storage kind,
// an object that cannot load, or nil. The storage test comes before the load, so a mismatched key
// costs no row. It also keeps kinds of equal size apart: dates and integers are both qint64 in the
// block, yet integerValue of a date answers nullopt.
std::optional<Decimal> ManagedObject::decimalValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Decimal, std::nullopt)
    return ObjectValues::at<Decimal>(m_values, s);
}

// Gathers the nil bits of the attributes into one mask per 64-bit word, so hasAnyValue can test
// many keys at once. Nil bits 3, 5 and 70 become word 0 with mask 0x28 (8 + 32) and word 1 with
// mask 0x40 (70 - 64 = 6).
AttributeSet::AttributeSet(const EntityDescription *entity, std::initializer_list<const PropertyDescription *> attributes)
    : m_entity(entity)
{
    if (!entity)
        return;
    for (const PropertyDescription *p : attributes) {
        // A property the entity does not have has no nil bit (-1), and shifting by that would be
        // undefined, so it is left out before the bit is used.
        if (!p || !p->isAttribute() || !entity->properties().contains(p))
            continue;
        const int bit = ObjectValues::slot(entity, p).nilBit;
        const int word = bit / 64;
        const quint64 mask = quint64(1) << (bit % 64);
        const auto same = std::find_if(m_words.begin(), m_words.end(), [word](const auto &w) { return w.first == word; });
        if (same == m_words.end())
            m_words.push_back({word, mask});
        else
            same->second |= mask;
    }
}

bool ManagedObject::hasAnyValue(const AttributeSet &attributes) const
{
    // The masks fit the layout of the entity they were made for. An object of any other entity, a
    // subentity included, answers false.
    if (!m_entity || attributes.m_entity != m_entity || !ensureLoaded())
        return false;
    const auto *nilWords = reinterpret_cast<const quint64 *>(m_values);
    for (const auto &[word, bits] : attributes.m_words) {
        // A set bit means nil, so the complement shows the keys that have a value. With mask 0x28
        // and nil word 0x08, ~0x08 & 0x28 is 0x20: bit 5 has a value.
        if (~nilWords[word] & bits)
            return true;
    }
    return false;
}

std::optional<qint64> ManagedObject::integerValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Int64, std::nullopt)
    return ObjectValues::at<qint64>(m_values, s);
}

std::optional<bool> ManagedObject::boolValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Bool, std::nullopt)
    return ObjectValues::at<bool>(m_values, s);
}

std::optional<double> ManagedObject::doubleValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Double, std::nullopt)
    return ObjectValues::at<double>(m_values, s);
}

// Nil reads as a null QString, which setStringValue writes back as nil; an empty text stays a
// value on both ways.
QString ManagedObject::stringValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::String, QString())
    return ObjectValues::at<QString>(m_values, s);
}

QDateTime ManagedObject::dateValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Date, QDateTime())
    return QDateTime::fromMSecsSinceEpoch(ObjectValues::at<qint64>(m_values, s), Qt::UTC);
}

std::optional<qint64> ManagedObject::dateMilliseconds(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Date, std::nullopt)
    return ObjectValues::at<qint64>(m_values, s);
}

QByteArray ManagedObject::dataValue(const PropertyDescription *p) const
{
    MIRVO_SLOT_OR(Storage::Bytes, QByteArray())
    return ObjectValues::at<QByteArray>(m_values, s);
}

#undef MIRVO_SLOT_OR

namespace {
bool typed(const ManagedObject *o, const PropertyDescription *p, AttributeType a, AttributeType b = AttributeType::Binary,
           AttributeType c = AttributeType::Binary)
{
    const bool ok = p && p->isAttribute() && (p->attributeType() == a || p->attributeType() == b || p->attributeType() == c);
    if (!ok)
        qWarning("ManagedObject: typed setter for a key of another type (%s)",
                 p ? qPrintable(p->name()) : "unknown key");
    Q_UNUSED(o);
    return ok;
}
} // namespace

template <typename T>
void ManagedObject::writeScalar(const PropertyDescription *p, std::optional<T> value)
{
    // writeValue without variants: every new object sets its id, dates,
    // indexes and flags one by one.
    if (!m_context || !ensureLoaded())
        return;
    const auto &s = ObjectValues::slot(m_entity, p);
    // An optional keeps nil apart from zero: going from nil to 0 is a change that is recorded and
    // told, and so is going back.
    std::optional<T> old;
    if (!ObjectValues::isNil(m_values, s))
        old = ObjectValues::at<T>(m_values, s);
    if (old == value)
        return; // no change, no undo step, no notification
    willChange(p);
    // The step calls writeScalar again, so undoing passes through the same checks, marks and
    // notifications and registers its own reverse. Transient attributes change without an undo
    // step.
    if (!p->isTransient() && m_context->recordsUndo())
        m_context->registerUndo(this, [this, p, old] { writeScalar<T>(p, old); });
    // Nil also puts a default value into the slot, so an old text is let go rather than kept
    // behind the nil bit.
    ObjectValues::setNil(m_values, s, !value);
    ObjectValues::at<T>(m_values, s) = value.value_or(T());
    didChange(p);
}

void ManagedObject::setDecimalValue(const PropertyDescription *p, const std::optional<Decimal> &value)
{
    // A recalculation sets tens of thousands of balances at a time.
    if (typed(this, p, AttributeType::Decimal))
        writeScalar<Decimal>(p, value);
}

void ManagedObject::setIntegerValue(const PropertyDescription *p, std::optional<qint64> value)
{
    if (!typed(this, p, AttributeType::Integer16, AttributeType::Integer32, AttributeType::Integer64))
        return;
    // A number that does not fit the attribute is dropped with a warning and the old value stays;
    // nil passes without a range test.
    if (value && !ObjectValues::fitsInteger(p->attributeType(), *value))
        qWarning("ManagedObject: %s out of range", qPrintable(p->name()));
    else
        writeScalar<qint64>(p, value);
}

void ManagedObject::setBoolValue(const PropertyDescription *p, std::optional<bool> value)
{
    if (typed(this, p, AttributeType::Boolean))
        writeScalar<bool>(p, value);
}

// Goes through writeValue, so sameAsValue rather than a plain == decides whether anything changed.
void ManagedObject::setDoubleValue(const PropertyDescription *p, std::optional<double> value)
{
    if (typed(this, p, AttributeType::Double))
        writeValue(p, value ? QVariant(*value) : QVariant());
}

void ManagedObject::setStringValue(const PropertyDescription *p, const QString &value)
{
    // A null text is nil; an empty one is a value.
    if (typed(this, p, AttributeType::String))
        writeScalar<QString>(p, value.isNull() ? std::nullopt : std::optional<QString>(value));
}

// The instant is kept but not the time zone: a date set in local time is read back by dateValue as
// the same moment in UTC. An invalid date becomes nil.
void ManagedObject::setDateValue(const PropertyDescription *p, const QDateTime &value)
{
    setDateMilliseconds(p, value.isValid() ? std::optional<qint64>(value.toMSecsSinceEpoch()) : std::nullopt);
}

void ManagedObject::setDateMilliseconds(const PropertyDescription *p, std::optional<qint64> milliseconds)
{
    // Kept as UTC milliseconds, the form convert() gives dates.
    if (typed(this, p, AttributeType::Date))
        writeScalar<qint64>(p, milliseconds);
}

void ManagedObject::setDataValue(const PropertyDescription *p, const QByteArray &value)
{
    if (typed(this, p, AttributeType::Binary))
        writeValue(p, value.isNull() ? QVariant() : QVariant(value));
}

// ---- changes --------------------------------------------------------------

void ManagedObject::willChange(const PropertyDescription *p)
{
    // Keep the saved values once, before the first change of a stored key.
    if (p->isStoredInRow() && !m_snapshot && !(m_flags & Inserted) && m_values)
        m_snapshot = ObjectValues::copyStored(m_entity, m_values, m_context ? &m_context->m_arena : nullptr);
}

void ManagedObject::didChange(const PropertyDescription *p)
{
    // A to-many has no column in the row but still marks its object as updated. A transient
    // attribute skips this and just notifies the observers.
    if (p->isStoredInRow() || p->isToMany()) {
        // Inserted since the changes were last processed: the object is
        // told of as inserted whatever it changes meanwhile, and is listed
        // with a pass owed, so the change is only counted. A posting or an
        // import sets most of its values on such objects.
        constexpr quint32 pendingInsert = Inserted | PendingInsert | InChangedList | InPendingList;
        // One comparison tests five flags: the four of pendingInsert must be set and Deleted must
        // be clear. With Deleted set the masked value differs, and the object takes the
        // markChanged path.
        if ((m_flags & (pendingInsert | Deleted)) == pendingInsert)
            m_context->countChangeOfInserted(this);
        else
            m_context->markChanged(this, Updated);
    }
    m_context->notifyObservers(this, p);
}

// The write path for variants. The value must already be in the attribute's own type, as setValue
// leaves it after convert; there is no conversion here.
void ManagedObject::writeValue(const PropertyDescription *p, const QVariant &value)
{
    if (!m_context || !ensureLoaded())
        return;
    const auto &s = ObjectValues::slot(m_entity, p);
    if (ObjectValues::sameAsValue(m_values, s, value))
        return; // no change, no undo step, no notification
    willChange(p);
    if (!p->isTransient() && m_context->recordsUndo()) {
        const QVariant old = ObjectValues::attribute(m_values, s);
        // Undo goes back through setValue, which ends in this method again and so registers the
        // reverse step.
        m_context->registerUndo(this, [this, p, old] { setValue(p, old); });
    }
    ObjectValues::setAttribute(m_values, s, value);
    didChange(p);
}

// The slot holds either a pointer to the object or a reference to its row, told apart by the
// reference's entity field. The first read that finds the object stores its pointer, so later
// reads skip the look-up.
ManagedObject *ManagedObject::toOne(const PropertyDescription *p) const
{
    if (!p || !p->isToOne() || !m_entity || !ensureLoaded(p))
        return nullptr;
    const auto &s = ObjectValues::slot(m_entity, p);
    if (s.offset < 0 || ObjectValues::isNil(m_values, s))
        return nullptr;
    auto &ref = ObjectValues::at<ToOneRef>(m_values, s);
    if (ManagedObject *o = ref.object())
        return o;
    ManagedObject *o = m_context->objectForRef(ref);
    if (o) {
        // Just the form of the reference changes here, not the object it names, so neither
        // willChange nor didChange is called. rowValueChanged compares ids for this reason. When
        // no object is found the reference stays, and the next read asks again.
        ref.bits = reinterpret_cast<quint64>(o);
        ref.entity = ToOneRef::kPointer;
    }
    return o;
}

// Writes this side alone: no undo step, no inverse, no notification. The caller sees to those and
// calls didChange once the slot is written. The reference and the nil bit must change together,
// since readers look at the nil bit first.
void ManagedObject::rawSetToOne(const PropertyDescription *p, ManagedObject *object)
{
    if (!ensureLoaded())
        return;
    const auto &s = ObjectValues::slot(m_entity, p);
    willChange(p);
    auto &ref = ObjectValues::at<ToOneRef>(m_values, s);
    ref.bits = reinterpret_cast<quint64>(object);
    ref.entity = object ? ToOneRef::kPointer : -1;
    ObjectValues::setNil(m_values, s, object == nullptr);
}

// Changes both ends of the relationship as one operation. The old partner is read before anything
// is written, because its side has to forget this object. The undo step sets the old partner again
// through this method, which puts the inverse sides back too.
void ManagedObject::setToOne(const PropertyDescription *p, ManagedObject *object)
{
    if (!p || !p->isToOne() || !m_context || !ensureLoaded())
        return;
    if (object && (object->m_context != m_context || !object->m_entity->isKindOfEntity(p->destinationEntity()))) {
        qWarning("ManagedObject: %s takes objects of %s in the same context", qPrintable(p->name()),
                 qPrintable(p->destinationEntity()->name()));
        return;
    }
    ManagedObject *old = toOne(p);
    if (old == object)
        return;
    const PropertyDescription *inv = p->inverseRelationship();
    // One-to-one: the new partner leaves its old partner first (undoably).
    if (object && inv && inv->isToOne()) {
        // Say A is paired with B and C with D, and A takes D. C lets go of D here, with its own
        // undo step; the code below then clears B's side and points A and D at each other.
        if (ManagedObject *rival = object->toOne(inv); rival && rival != this)
            rival->setToOne(p, nullptr);
    }
    m_context->registerUndo(this, [this, p, old] { setToOne(p, old); });
    rawSetToOne(p, object);
    if (inv) {
        if (inv->isToMany()) {
            if (old) {
                // The set is not loaded for this: moving one object must not read all its
                // siblings. An inserted owner passes false as the second argument, as it has no
                // saved members for the change to be measured against.
                if (RelationshipSet *set = old->relationshipSet(inv, false))
                    set->remove(this, !old->isInserted(), inv->isOrdered());
                old->didChange(inv);
            }
            if (object) {
                if (RelationshipSet *set = object->relationshipSet(inv, false))
                    set->add(this, !object->isInserted());
                object->didChange(inv);
            }
        } else {
            if (old) {
                // Raw on purpose: setToOne on the old partner would come back through the inverse
                // and clear the partner just written to this object.
                old->rawSetToOne(inv, nullptr);
                old->didChange(inv);
            }
            if (object) {
                object->rawSetToOne(inv, this);
                object->didChange(inv);
            }
        }
    }
    didChange(p);
}

// Makes the set in its slot on first use. With `load` false the answer may know just the changes
// made so far, so a caller that needs the full membership passes true or asks isLoaded. Null means
// the key is not a to-many of this entity or the object cannot load.
RelationshipSet *ManagedObject::relationshipSet(const PropertyDescription *p, bool load) const
{
    if (!p || !p->isToMany() || !m_entity || !ensureLoaded())
        return nullptr;
    const auto &s = ObjectValues::slot(m_entity, p);
    if (s.offset < 0)
        return nullptr;
    auto &set = ObjectValues::at<RelationshipSet *>(m_values, s);
    if (!set) {
        set = new RelationshipSet();
        if (m_flags & Inserted)
            set->load({}); // nothing saved to load
    }
    if (load && !set->isLoaded())
        m_context->loadToMany(const_cast<ManagedObject *>(this), p, nullptr);
    return set;
}

// The reference points into the set itself, so it does not outlast a change of the relationship.
// Code that adds or removes while it walks the members must copy the list first, as setToMany
// does.
const std::vector<ManagedObject *> &ManagedObject::toMany(const PropertyDescription *p) const
{
    RelationshipSet *set = relationshipSet(p, true);
    if (!set)
        return noObjects();
    // Members that have become invalid are dropped before the list is handed out.
    set->purgeInvalid(m_context->m_invalidationEpoch);
    return set->items();
}

bool ManagedObject::toManyContains(const PropertyDescription *p, const ManagedObject *object) const
{
    RelationshipSet *set = relationshipSet(p, true);
    // No purge runs here, so an invalid object still listed in the set is refused by its own flag.
    return set && object && !object->isInvalid() && set->contains(object);
}

void ManagedObject::addToMany(const PropertyDescription *p, ManagedObject *object)
{
    if (!p || !p->isToMany() || !object || !m_context)
        return;
    if (object->m_context != m_context || !object->m_entity->isKindOfEntity(p->destinationEntity())) {
        qWarning("ManagedObject: %s takes objects of %s in the same context", qPrintable(p->name()),
                 qPrintable(p->destinationEntity()->name()));
        return;
    }
    const PropertyDescription *inv = p->inverseRelationship();
    // With a to-one inverse the member's side is the one stored in a row, so the change is made
    // there; setToOne updates this set and registers the undo step.
    if (inv->isToOne()) {
        object->setToOne(inv, this);
        return;
    }
    RelationshipSet *mine = relationshipSet(p, false);
    // A set that is not loaded is asked just for the members added since the save, which avoids
    // reading the whole relationship to add one object.
    if (!mine || (mine->isLoaded() && mine->contains(object)) || mine->addedSinceSave().contains(object))
        return;
    m_context->registerUndo(this, [this, p, object] { removeFromMany(p, object); });
    willChange(p);
    mine->add(object, true);
    if (RelationshipSet *theirs = object->relationshipSet(inv, false))
        theirs->add(this, true);
    object->didChange(inv);
    didChange(p);
}

void ManagedObject::removeFromMany(const PropertyDescription *p, ManagedObject *object)
{
    if (!p || !p->isToMany() || !object || !m_context)
        return;
    const PropertyDescription *inv = p->inverseRelationship();
    if (inv->isToOne()) {
        // Checked first, so that removing an object that belongs to another owner does not detach
        // it from that owner.
        if (object->toOne(inv) == this)
            object->setToOne(inv, nullptr);
        return;
    }
    // Loaded here, unlike in addToMany: the undo step adds the object back, so it must be certain
    // that it was a member.
    RelationshipSet *mine = relationshipSet(p, true);
    if (!mine || !mine->contains(object))
        return;
    m_context->registerUndo(this, [this, p, object] { addToMany(p, object); });
    mine->remove(object, true, p->isOrdered());
    if (RelationshipSet *theirs = object->relationshipSet(inv, false))
        theirs->remove(this, true, inv->isOrdered());
    object->didChange(inv);
    didChange(p);
}

// Removes what is no longer wanted, adds what is new, then fixes the order if there is one. From
// A, B, C to C, D: A and B are removed, D is added and C is left alone.
void ManagedObject::setToMany(const PropertyDescription *p, const std::vector<ManagedObject *> &objects)
{
    if (!p || !p->isToMany())
        return;
    QSet<ManagedObject *> wanted(objects.begin(), objects.end());
    // A copy, because removeFromMany changes the list that toMany refers to.
    const std::vector<ManagedObject *> current = toMany(p);
    for (ManagedObject *o : current) {
        if (!wanted.contains(o))
            removeFromMany(p, o);
    }
    for (ManagedObject *o : objects)
        addToMany(p, o);
    if (!p->isOrdered())
        return;
    // An ordered relationship also takes the order given.
    RelationshipSet *set = relationshipSet(p, true);
    if (!set)
        return;
    std::vector<ManagedObject *> ordered;
    ordered.reserve(set->items().size());
    QSet<ManagedObject *> placed;
    for (ManagedObject *o : objects) {
        // A repeated object keeps its first place (C, D, C gives C, D), and one that addToMany
        // refused is left out.
        if (set->contains(o) && !placed.contains(o)) {
            placed.insert(o);
            ordered.push_back(o);
        }
    }
    for (ManagedObject *o : set->items()) // members the call could not remove stay, at the end
        if (!placed.contains(o))
            ordered.push_back(o);
    // An equal order ends the call before a step is registered, so setting the same list again
    // leaves no trace in the undo history.
    if (ordered == set->items())
        return;
    std::vector<ManagedObject *> previous = set->items();
    // The additions and removals have registered their own steps above. `previous` has the same
    // members as now, so this step undoes the reordering alone.
    m_context->registerUndo(this, [this, p, previous] { setToMany(p, previous); });
    willChange(p);
    set->reorder(std::move(ordered));
    didChange(p);
}

// Without a snapshot nothing stored has changed, so the current block holds the saved values.
// willChange takes none for an inserted object, which therefore answers with its present values. A
// to-one gives the id of the related object rather than the object; a to-many gives an invalid
// variant.
QVariant ManagedObject::committedValue(const PropertyDescription *p) const
{
    if (!p || !ensureLoaded())
        return {};
    const std::byte *block = m_snapshot ? m_snapshot : m_values;
    const auto &s = ObjectValues::slot(m_entity, p);
    if (p->isAttribute())
        return ObjectValues::attribute(block, s);
    if (p->isToOne()) {
        if (ObjectValues::isNil(block, s))
            return {};
        return QVariant::fromValue(m_context->idForRef(ObjectValues::at<ToOneRef>(block, s)));
    }
    return {};
}

// Expects a key stored in the row and a block in m_values, which both callers check first. For an
// inserted object each value that is not nil counts as changed, as there is no earlier row to
// compare with.
bool ManagedObject::rowValueChanged(const PropertyDescription *p) const
{
    const auto &s = ObjectValues::slot(m_entity, p);
    if (m_flags & Inserted)
        return !ObjectValues::isNil(m_values, s);
    if (!m_snapshot)
        return false;
    if (p->isAttribute())
        return !ObjectValues::sameAttribute(m_values, m_snapshot, s);
    const bool nilA = ObjectValues::isNil(m_values, s), nilB = ObjectValues::isNil(m_snapshot, s);
    // Ids are compared, not the references: toOne may have turned one block's reference into a
    // pointer while the snapshot still holds the row form of the same object.
    return nilA != nilB
        || (!nilA
            && m_context->idForRef(ObjectValues::at<ToOneRef>(m_values, s))
                != m_context->idForRef(ObjectValues::at<ToOneRef>(m_snapshot, s)));
}

QStringList ManagedObject::changedKeys() const
{
    QStringList keys;
    if (!m_values)
        return keys;
    for (const PropertyDescription *p : m_entity->properties()) {
        if (p->isStoredInRow() && rowValueChanged(p))
            keys.append(p->name());
    }
    return keys;
}

// Bit i stands for properties()[i]: changes to the first and the fourth property give 1 + 8 = 9.
// An entity with more than 64 properties does not fit and answers nullopt, which is different from
// 0, no change.
std::optional<quint64> ManagedObject::changedRowMask() const
{
    const QList<const PropertyDescription *> &all = m_entity->properties();
    if (all.size() > 64)
        return std::nullopt;
    quint64 mask = 0;
    if (!m_values)
        return mask;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i]->isStoredInRow() && rowValueChanged(all[i]))
            mask |= quint64(1) << i;
    }
    return mask;
}

ObserverToken ManagedObject::addObserver(const QString &key, ChangeHandler handler)
{
    if (!m_context)
        return {};
    return m_context->addKeyObserver(this, key, std::move(handler));
}

// ---- validation -------------------------------------------------------------

bool ManagedObject::validateValue(const QString &, QVariant &, Error *)
{
    return true;
}

bool ManagedObject::validatesValue(const PropertyDescription *) const
{
    return true;
}

bool ManagedObject::validateAttributes(Error *error)
{
    // An object whose row cannot be loaded has no values to check and passes.
    if (!ensureLoaded())
        return true;
    auto missing = [&](const PropertyDescription *p) {
        setError(error, keyError(StoreValidationMissingMandatoryProperty, this, p->name(),
                                 QStringLiteral("\"%1\" of %2 must have a value.").arg(p->name(), m_entity->name())));
        return false;
    };
    for (const PropertyDescription *p : m_entity->properties()) {
        if ((p->isAttribute() && p->isTransient()) || p->isToMany())
            continue;
        if (p->isToOne()) {
            // Only a mandatory one needs its object (reaching it may make one).
            if (!p->isOptional() && !toOne(p))
                return missing(p);
            continue;
        }
        const auto &s = ObjectValues::slot(m_entity, p);
        // A key whose validatesValue answers false is spared the variant and the validateValue
        // call, but a mandatory one must still have a value.
        if (!validatesValue(p)) {
            if (!p->isOptional() && ObjectValues::isNil(m_values, s))
                return missing(p);
            continue;
        }
        QVariant v = ObjectValues::attribute(m_values, s);
        // Comes before validateValue, so an override cannot fill in a missing mandatory value at
        // this point.
        if (!p->isOptional() && (v.isNull() || !v.isValid()))
            return missing(p);
        const QVariant before = v;
        if (!validateValue(p->name(), v, error))
            return false;
        // Written back only if validateValue altered it, so a plain check does not mark the object
        // changed. The null test is needed beside ==, because a null QString equals an empty one
        // although the first is nil and the second a value.
        if (!(v == before) || v.isNull() != before.isNull()) {
            if (!setValue(p, v, error))
                return false;
        }
    }
    return true;
}

bool ManagedObject::validateForInsert(Error *error)
{
    return validateAttributes(error);
}

bool ManagedObject::validateForUpdate(Error *error)
{
    return validateAttributes(error);
}

// Looks at Deny relationships alone and stops at the first that is not empty. toOne and toMany
// load what is not there yet, so members that are saved but not loaded block the delete too.
bool ManagedObject::validateForDelete(Error *error)
{
    for (const PropertyDescription *p : m_entity->properties()) {
        if (!p->isRelationship() || p->deleteRule() != DeleteRule::Deny)
            continue;
        const bool empty = p->isToOne() ? toOne(p) == nullptr : toMany(p).empty();
        if (!empty) {
            setError(error, keyError(StoreValidationRelationshipDeniedDelete, this, p->name(),
                                     QStringLiteral("The %1 cannot be deleted while its \"%2\" are not empty.")
                                         .arg(m_entity->name(), p->name())));
            return false;
        }
    }
    return true;
}

} // namespace mirvo
