/*
 * Stores property values in raw blocks, and to-many members in sets that record additions and
 * removals. makeBlanks() prepares a blank block per entity, create() copies it, and destroy()
 * releases what the block owns. convert() refuses values that do not fit a type, whereas
 * setAttribute() writes without checking. RelationshipSet keeps its members beside two
 * DeltaMembers, so changes made while the members are not loaded can be replayed by load(). Both
 * set types search short lists directly and index longer ones.
 */
#include "store/ObjectValues.h"

#include "predicate/PredicateValues.h"
#include "store/ManagedObject.h"
#include "store/ObjectArena.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace mirvo {

// ---- DeltaMembers ---------------------------------------------------------

namespace {
constexpr qsizetype kIndexThreshold = 16;
}

// Drops repeats in place, keeping the order of first appearance. Positions count from 1 because
// operator[] gives a new key 0, which then means not seen yet: A, B, A ends as A, B with positions
// 1 and 2.
void DeltaMembers::index() const
{
    if (m_index)
        return;
    m_index = std::make_unique<QHash<const ManagedObject *, qsizetype>>();
    m_index->reserve(qsizetype(m_items.size()));
    size_t kept = 0;
    for (ManagedObject *object : m_items) {
        qsizetype &position = (*m_index)[object];
        if (position)
            continue;
        m_items[kept++] = object;
        position = qsizetype(kept);
    }
    m_items.resize(kept);
}

bool DeltaMembers::contains(const ManagedObject *object) const
{
    if (m_items.empty())
        return false;
    if (!m_index && qsizetype(m_items.size()) <= kIndexThreshold)
        return std::find(m_items.begin(), m_items.end(), object) != m_items.end();
    index();
    return m_index->contains(object);
}

// Without an index, a list of up to 16 has no repeats, as it is searched before adding. From the
// 17th entry on a repeat may slip in, and the look-ups run index() before relying on a list of
// that length.
void DeltaMembers::insert(ManagedObject *object)
{
    if (m_index) {
        qsizetype &position = (*m_index)[object];
        if (position)
            return;
        m_items.push_back(object);
        position = qsizetype(m_items.size());
        return;
    }
    // Small sets stay plain and exact; larger ones take repeats until looked up.
    if (qsizetype(m_items.size()) < kIndexThreshold && std::find(m_items.begin(), m_items.end(), object) != m_items.end())
        return;
    m_items.push_back(object);
}

// In an indexed list the last member fills the gap, so the order may change: removing B from A, B,
// C leaves A, C with C now at position 2.
bool DeltaMembers::remove(const ManagedObject *object)
{
    if (m_items.empty())
        return false;
    if (!m_index && qsizetype(m_items.size()) <= kIndexThreshold) {
        const auto found = std::find(m_items.begin(), m_items.end(), object);
        if (found == m_items.end())
            return false;
        m_items.erase(found);
        return true;
    }
    index();
    const qsizetype position = m_index->take(object);
    if (!position)
        return false;
    const size_t last = m_items.size() - 1;
    if (size_t(position - 1) != last) {
        m_items[size_t(position - 1)] = m_items[last];
        (*m_index)[m_items[last]] = position;
    }
    m_items.pop_back();
    return true;
}

void DeltaMembers::clear()
{
    m_items.clear();
    m_index.reset();
}

// May drop repeats first, so the list is exact when returned. It is the live list: inserting or
// removing while walking it would disturb the walk.
const std::vector<ManagedObject *> &DeltaMembers::members() const
{
    if (qsizetype(m_items.size()) > kIndexThreshold)
        index();
    return m_items;
}

// ---- RelationshipSet ------------------------------------------------------

qsizetype RelationshipSet::find(const ManagedObject *object) const
{
    // Stored positions start at 1, so the 0 of an absent object becomes -1.
    if (m_index)
        return m_index->value(object, 0) - 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == object)
            return qsizetype(i);
    }
    return -1;
}

bool RelationshipSet::contains(const ManagedObject *object) const
{
    return find(object) >= 0;
}

void RelationshipSet::rebuildIndex()
{
    // A short list goes without an index, and find() searches it directly.
    if (qsizetype(m_items.size()) <= kIndexThreshold) {
        m_index.reset();
        return;
    }
    if (!m_index)
        m_index = std::make_unique<QHash<const ManagedObject *, qsizetype>>();
    m_index->clear();
    m_index->reserve(qsizetype(m_items.size()));
    for (size_t i = 0; i < m_items.size(); ++i)
        m_index->insert(m_items[i], qsizetype(i) + 1);
}

// Replays the changes recorded earlier on the fresh rows. With rows A, B, C, B removed and D
// added, the result is A, C, D. m_loaded and the index are set first because add() and remove()
// depend on both. The calls do not track: the changes are already recorded, and tracking would
// alter the lists being walked.
void RelationshipSet::load(std::vector<ManagedObject *> rows)
{
    m_items = std::move(rows);
    m_loaded = true;
    rebuildIndex();
    for (ManagedObject *o : m_removed.members())
        remove(o, false, false);
    for (ManagedObject *o : m_added.members())
        add(o, false);
}

// The recorded additions and removals stay, so a later load() can apply them to new rows.
void RelationshipSet::unload()
{
    m_items.clear();
    m_items.shrink_to_fit();
    m_index.reset();
    m_loaded = false;
}

void RelationshipSet::reorder(std::vector<ManagedObject *> items)
{
    m_items = std::move(items);
    m_orderChanged = true;
    rebuildIndex();
}

// Tracking cancels an opposite change: adding an object recorded as removed takes it off m_removed
// and leaves m_added alone. This happens even when the members are not loaded; false then says
// nothing about whether the object is a member.
bool RelationshipSet::add(ManagedObject *object, bool track)
{
    if (track) {
        m_orderChanged = true;
        if (!m_removed.remove(object))
            m_added.insert(object);
    }
    if (!m_loaded)
        return false;
    if (m_index) {
        // One look-up to test and to add.
        qsizetype &position = (*m_index)[object];
        if (position)
            return false;
        m_items.push_back(object);
        position = qsizetype(m_items.size());
        return true;
    }
    if (find(object) >= 0)
        return false;
    m_items.push_back(object);
    if (qsizetype(m_items.size()) > kIndexThreshold)
        rebuildIndex();
    return true;
}

// With `ordered` the later members move up one place, so the whole index is rebuilt; otherwise the
// last member takes the gap and one position changes. Removing B from A, B, C, D gives A, C, D in
// the first case and A, D, C in the second.
bool RelationshipSet::remove(ManagedObject *object, bool track, bool ordered)
{
    if (track) {
        m_orderChanged = true;
        if (!m_added.remove(object))
            m_removed.insert(object);
    }
    if (!m_loaded)
        return false;
    const qsizetype i = find(object);
    if (i < 0)
        return false;
    if (ordered) {
        m_items.erase(m_items.begin() + i);
        rebuildIndex();
    } else {
        const size_t last = m_items.size() - 1;
        if (size_t(i) != last) {
            m_items[size_t(i)] = m_items[last];
            if (m_index)
                m_index->insert(m_items[size_t(i)], i + 1);
        }
        m_items.pop_back();
        if (m_index)
            m_index->remove(object);
    }
    return true;
}

// Repeated calls with the same epoch return at once, so the members are scanned when it changes.
// The recorded additions and removals are not touched.
void RelationshipSet::purgeInvalid(quint64 epoch)
{
    if (m_epoch == epoch)
        return;
    m_epoch = epoch;
    const auto before = m_items.size();
    std::erase_if(m_items, [](const ManagedObject *o) { return o->isInvalid(); });
    if (m_items.size() != before)
        rebuildIndex();
}

// ---- ObjectValues -----------------------------------------------------------

void ObjectValues::makeBlanks(const EntityDescription *entity, ValueLayout &layout)
{
    // Texts and data stay zero bytes with just their offsets noted, because create() has to
    // construct a QString or QByteArray in each new block. A to-many's zero bytes serve as a null
    // pointer, which destroy() can delete without effect.
    layout.blank.assign(size_t(layout.size), std::byte(0));
    layout.textOffsets.clear();
    layout.bytesOffsets.clear();
    layout.toManyOffsets.clear();
    std::byte *block = layout.blank.data();
    for (const PropertyDescription *p : entity->properties()) {
        const auto &s = layout.entries[size_t(p->index())];
        switch (s.storage) {
        case Storage::Decimal:
            new (block + s.offset) Decimal();
            break;
        case Storage::String:
            layout.textOffsets.push_back(s.offset);
            break;
        case Storage::Bytes:
            layout.bytesOffsets.push_back(s.offset);
            break;
        case Storage::ToOne:
            new (block + s.offset) ToOneRef();
            break;
        case Storage::ToMany:
            layout.toManyOffsets.push_back(s.offset);
            break;
        default:
            break;
        }
        if (s.storage != Storage::ToMany)
            setNil(block, s, true);
    }
    layout.blankWithDefaults = layout.blank;
    for (const EntityDescription::InitialValue &initial : entity->initialValues()) {
        const auto &s = layout.entries[size_t(initial.property->index())];
        // A text default cannot go here: copying a QString's bytes would bypass its reference
        // count, and create() constructs an empty one over that place anyway.
        if (isPlainlyCopied(s.storage))
            setAttribute(layout.blankWithDefaults.data(), s, initial.value);
    }
}

std::byte *ObjectValues::create(const EntityDescription *entity, bool withDefaults)
{
    return create(entity, nullptr, withDefaults);
}

// The copied bytes bring the nil bits, numbers and to-ones along; texts and data are then
// constructed in place, so later assignments find live objects. An entity without properties has
// size 0 and nothing to copy.
std::byte *ObjectValues::create(const EntityDescription *entity, ObjectArena *arena, bool withDefaults)
{
    const ValueLayout &layout = entity->layout();
    auto *block = static_cast<std::byte *>(ObjectArena::allocate(arena, size_t(layout.size)));
    if (layout.size > 0)
        std::memcpy(block, (withDefaults ? layout.blankWithDefaults : layout.blank).data(), size_t(layout.size));
    for (const int offset : layout.textOffsets)
        new (block + offset) QString();
    for (const int offset : layout.bytesOffsets)
        new (block + offset) QByteArray();
    return block;
}

// `entity` must be the one the block was created for: its layout decides which places are
// destroyed and how many bytes are given back. A null block is ignored.
void ObjectValues::destroy(const EntityDescription *entity, std::byte *block)
{
    if (!block)
        return;
    // Only texts, data and to-many sets own anything; numbers, dates,
    // decimals and to-ones are dropped with the bytes.
    const ValueLayout &layout = entity->layout();
    for (const int offset : layout.textOffsets)
        std::launder(reinterpret_cast<QString *>(block + offset))->~QString();
    for (const int offset : layout.bytesOffsets)
        std::launder(reinterpret_cast<QByteArray *>(block + offset))->~QByteArray();
    for (const int offset : layout.toManyOffsets)
        delete *std::launder(reinterpret_cast<RelationshipSet **>(block + offset));
    ObjectArena::deallocate(block, size_t(layout.size));
}

// Properties not stored in the row stay as create() left them. Texts and data are assigned, so
// both blocks share the characters until one changes. To-manys are not copied: the block owns the
// set behind the pointer, and two blocks holding it would delete it twice.
std::byte *ObjectValues::copyStored(const EntityDescription *entity, const std::byte *from, ObjectArena *arena)
{
    std::byte *block = create(entity, arena);
    for (const PropertyDescription *p : entity->properties()) {
        if (!p->isStoredInRow())
            continue;
        const auto &s = slot(entity, p);
        setNil(block, s, isNil(from, s));
        switch (s.storage) {
        case Storage::Int64:
        case Storage::Date:
            at<qint64>(block, s) = at<qint64>(from, s);
            break;
        case Storage::Double:
            at<double>(block, s) = at<double>(from, s);
            break;
        case Storage::Bool:
            at<bool>(block, s) = at<bool>(from, s);
            break;
        case Storage::Decimal:
            at<Decimal>(block, s) = at<Decimal>(from, s);
            break;
        case Storage::String:
            at<QString>(block, s) = at<QString>(from, s);
            break;
        case Storage::Bytes:
            at<QByteArray>(block, s) = at<QByteArray>(from, s);
            break;
        case Storage::ToOne:
            at<ToOneRef>(block, s) = at<ToOneRef>(from, s);
            break;
        default:
            break;
        }
    }
    return block;
}

// Nil gives an invalid QVariant, which tells it apart from 0 or an empty text; relationship slots
// give one too. Dates are kept as milliseconds since 1970 and come back in UTC.
QVariant ObjectValues::attribute(const std::byte *block, const ValueLayout::Slot &s)
{
    if (isNil(block, s))
        return {};
    switch (s.storage) {
    case Storage::Int64:
        return QVariant::fromValue(at<qint64>(block, s));
    case Storage::Double:
        return QVariant(at<double>(block, s));
    case Storage::Bool:
        return QVariant(at<bool>(block, s));
    case Storage::Decimal:
        return QVariant::fromValue(at<Decimal>(block, s));
    case Storage::String:
        return QVariant(at<QString>(block, s));
    case Storage::Bytes:
        return QVariant(at<QByteArray>(block, s));
    case Storage::Date:
        return QVariant(QDateTime::fromMSecsSinceEpoch(at<qint64>(block, s), Qt::UTC));
    default:
        return {};
    }
}

// Expects a value in the slot's type, as convert() gives it: a text that is no number would become
// 0 here. Nil also resets the stored value, which lets go of an old text. Text and data slots must
// already hold constructed objects, since they are assigned to. Relationship slots return before
// setNil(), so their nil bit is unchanged.
void ObjectValues::setAttribute(std::byte *block, const ValueLayout::Slot &s, const QVariant &value)
{
    const bool nil = value.isNull() || !value.isValid();
    switch (s.storage) {
    case Storage::Int64:
        at<qint64>(block, s) = nil ? 0 : value.toLongLong();
        break;
    case Storage::Double:
        at<double>(block, s) = nil ? 0 : value.toDouble();
        break;
    case Storage::Bool:
        at<bool>(block, s) = nil ? false : value.toBool();
        break;
    case Storage::Decimal:
        at<Decimal>(block, s) = nil ? Decimal() : value.value<Decimal>();
        break;
    case Storage::String:
        at<QString>(block, s) = nil ? QString() : value.toString();
        break;
    case Storage::Bytes:
        at<QByteArray>(block, s) = nil ? QByteArray() : value.toByteArray();
        break;
    case Storage::Date:
        at<qint64>(block, s) = nil ? 0 : value.toDateTime().toMSecsSinceEpoch();
        break;
    default:
        return;
    }
    setNil(block, s, nil);
}

// Nil equals nil and nothing else, so a stored 0 differs from nil. Dates are compared as
// milliseconds, so one moment given in two time zones is the same value.
bool ObjectValues::sameAsValue(const std::byte *block, const ValueLayout::Slot &s, const QVariant &value)
{
    const bool nilNew = !value.isValid() || value.isNull();
    const bool nilOld = isNil(block, s);
    if (nilNew || nilOld)
        return nilNew == nilOld;
    switch (s.storage) {
    case Storage::Int64:
        return at<qint64>(block, s) == value.toLongLong();
    case Storage::Date:
        return at<qint64>(block, s) == value.toDateTime().toMSecsSinceEpoch();
    case Storage::Double:
        return at<double>(block, s) == value.toDouble();
    case Storage::Bool:
        return at<bool>(block, s) == value.toBool();
    case Storage::Decimal:
        return at<Decimal>(block, s).compare(value.value<Decimal>()) == 0;
    case Storage::String:
        return at<QString>(block, s) == value.toString();
    case Storage::Bytes:
        return at<QByteArray>(block, s) == value.toByteArray();
    default:
        return false;
    }
}

bool ObjectValues::sameAttribute(const std::byte *a, const std::byte *b, const ValueLayout::Slot &s)
{
    const bool nilA = isNil(a, s);
    if (nilA != isNil(b, s))
        return false;
    if (nilA)
        return true;
    switch (s.storage) {
    case Storage::Int64:
    case Storage::Date:
        return at<qint64>(a, s) == at<qint64>(b, s);
    case Storage::Double: {
        const double x = at<double>(a, s), y = at<double>(b, s);
        // x != x holds for NaN alone, so two NaNs count as equal.
        return x == y || (x != x && y != y);
    }
    case Storage::Bool:
        return at<bool>(a, s) == at<bool>(b, s);
    case Storage::Decimal: {
        // Equal values are the same value, and 1.0 and 1 are one Decimal;
        // NaN equals NaN here so an unchanged NaN is not a change.
        return at<Decimal>(a, s).compare(at<Decimal>(b, s)) == 0;
    }
    case Storage::String: {
        // A snapshot shares its strings with the values until one is set.
        const QString &x = at<QString>(a, s), &y = at<QString>(b, s);
        // Shared characters of the same length settle the comparison without reading the text. A
        // null and an empty string still count as different.
        if (x.constData() == y.constData() && x.size() == y.size())
            return x.isNull() == y.isNull();
        return x == y && x.isNull() == y.isNull();
    }
    case Storage::Bytes: {
        const QByteArray &x = at<QByteArray>(a, s), &y = at<QByteArray>(b, s);
        return x == y && x.isNull() == y.isNull();
    }
    default:
        return true;
    }
}

// Integer16 takes -32768 to 32767; types other than the two narrow ones pass unchecked.
bool ObjectValues::fitsInteger(AttributeType type, qint64 value)
{
    switch (type) {
    case AttributeType::Integer16:
        return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    case AttributeType::Integer32:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    default:
        return true;
    }
}

// There are three outcomes to tell apart: std::nullopt when the value does not fit the type, an
// invalid QVariant for nil, and otherwise a value of the type the slot stores. For Integer16, a
// Decimal 3.0 becomes 3, while 2.5 and 40000 are refused.
std::optional<QVariant> ObjectValues::convert(AttributeType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const auto kind = predicates::valueKind(value);
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: {
        if (kind != predicates::ValueKind::Number)
            return std::nullopt;
        const auto d = predicates::exactDecimal(value);
        if (!d)
            return std::nullopt;
        const auto i = d->toInt64();
        if (!i || Decimal(*i) != *d)
            return std::nullopt; // fractions are not silently cut off
        if (!fitsInteger(type, *i))
            return std::nullopt;
        return QVariant::fromValue(qint64(*i));
    }
    case AttributeType::Decimal: {
        if (kind != predicates::ValueKind::Number)
            return std::nullopt;
        const auto d = predicates::exactDecimal(value);
        if (!d)
            return std::nullopt;
        return QVariant::fromValue(*d);
    }
    case AttributeType::Double:
        if (kind != predicates::ValueKind::Number)
            return std::nullopt;
        // Decimal is no built-in QVariant type, so it is unwrapped and converted by its own
        // method.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return QVariant(value.value<Decimal>().toDouble());
        return QVariant(value.toDouble());
    case AttributeType::Boolean:
        if (kind != predicates::ValueKind::Number)
            return std::nullopt;
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return QVariant(!value.value<Decimal>().isZero());
        return QVariant(value.toBool());
    case AttributeType::String:
        if (kind != predicates::ValueKind::String)
            return std::nullopt;
        return QVariant(value.toString());
    case AttributeType::Date: {
        if (kind != predicates::ValueKind::Date)
            return std::nullopt;
        const QDateTime dt = value.toDateTime();
        // An invalid date is taken as nil, not refused.
        if (!dt.isValid())
            return QVariant();
        // Keeps the moment but not the time zone: 12:00 at two hours ahead of UTC becomes 10:00
        // UTC.
        return QVariant(QDateTime::fromMSecsSinceEpoch(dt.toMSecsSinceEpoch(), Qt::UTC));
    }
    case AttributeType::Binary:
        if (kind != predicates::ValueKind::Data)
            return std::nullopt;
        return QVariant(value.toByteArray());
    }
    return std::nullopt;
}

} // namespace mirvo
