/*
 * Turns declarations of entities and properties into a resolved object model, and makes objects
 * from it. The add calls collect names without checking them; finalize() then works in passes that
 * build on one another, from names and parents through properties, inverses and value layouts to
 * version hashes, dependent keys and factories. Lookups such as propertyNamed() and
 * dependentKeys() read what those passes filled in. Property indexes are model-wide, while entity
 * indexes follow the order of declaration.
 */
#include "store/ObjectModel.h"

#include "store/ManagedObject.h"
#include "store/ObjectValues.h"
#include "store/StoreDescription.h"
#include "store/StoreError.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>

namespace mirvo {

namespace {

// An ASCII letter has to come first, so an empty name or one starting with a digit or an
// underscore is refused.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

ValueLayout::Slot::Storage storageFor(const PropertyDescription &p)
{
    using S = ValueLayout::Slot::Storage;
    if (p.isRelationship())
        return p.isToMany() ? S::ToMany : S::ToOne;
    switch (p.attributeType()) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return S::Int64;
    case AttributeType::Decimal:
        return S::Decimal;
    case AttributeType::Double:
        return S::Double;
    case AttributeType::String:
        return S::String;
    case AttributeType::Boolean:
        return S::Bool;
    case AttributeType::Date:
        return S::Date;
    case AttributeType::Binary:
        return S::Bytes;
    }
    return S::None;
}

// Sizes must match the types ObjectValues constructs and reads at a slot's offset, or neighbouring
// values would overlap. A to-many takes 8 because the block holds a pointer to its
// RelationshipSet, not the set.
int sizeOf(ValueLayout::Slot::Storage s)
{
    using S = ValueLayout::Slot::Storage;
    switch (s) {
    case S::Decimal:
    case S::String:
    case S::Bytes:
        return 24;
    case S::ToOne:
        return 16;
    case S::Int64:
    case S::Double:
    case S::Date:
    case S::ToMany:
        return 8;
    case S::Bool:
        return 1;
    case S::None:
        return 0;
    }
    return 0;
}

} // namespace

PropertyDescription &EntityDescription::addAttribute(const QString &name, AttributeType type)
{
    auto p = std::make_unique<PropertyDescription>();
    p->m_name = name;
    p->m_kind = PropertyDescription::Kind::Attribute;
    p->m_type = type;
    m_own.push_back(std::move(p));
    return *m_own.back();
}

// Destination and inverse are kept as names because their entities may be declared later;
// finalize() turns them into pointers. An empty inverse passes there for a to-one, not for a
// to-many.
PropertyDescription &EntityDescription::addRelationship(const QString &name, const QString &destination,
                                                         const QString &inverse, bool toMany)
{
    auto p = std::make_unique<PropertyDescription>();
    p->m_name = name;
    p->m_kind = PropertyDescription::Kind::Relationship;
    p->m_destinationName = destination;
    p->m_inverseName = inverse;
    p->m_toMany = toMany;
    m_own.push_back(std::move(p));
    return *m_own.back();
}

// An entity counts as a kind of itself, and a null `other` gives false.
bool EntityDescription::isKindOfEntity(const EntityDescription *other) const
{
    for (const EntityDescription *e = this; e; e = e->m_parent) {
        if (e == other)
            return true;
    }
    return false;
}

const QList<EntityDescription::DependentKey> &EntityDescription::dependentKeys(const QString &key) const
{
    static const QList<DependentKey> none;
    const auto it = m_dependents.constFind(key);
    return it == m_dependents.constEnd() ? none : *it;
}

EntityDescription &ObjectModel::addEntity(const QString &name)
{
    auto e = std::make_unique<EntityDescription>();
    e->m_name = name;
    m_entities.push_back(std::move(e));
    return *m_entities.back();
}

// A second factory for the same entity replaces the first. A finalized model resolves again at
// once, since makeObject() then reads the copy kept in the entity.
void ObjectModel::registerClass(const QString &entityName, Factory factory)
{
    m_factories.insert(entityName, std::move(factory));
    if (m_finalized)
        resolveFactories();
}

// Gives each entity the nearest non-empty factory, starting with its own and climbing through its
// parents. With a factory on Animal alone, the subentity Dog gets Animal's; once Dog has one, the
// walk stops there.
void ObjectModel::resolveFactories()
{
    for (auto &ep : m_entities) {
        ep->m_factory = nullptr;
        for (const EntityDescription *e = ep.get(); e; e = e->superentity()) {
            const auto it = m_factories.constFind(e->name());
            if (it != m_factories.constEnd() && *it) {
                ep->m_factory = *it;
                break;
            }
        }
    }
}

bool ObjectModel::fail(Error *error, const QString &text) const
{
    setError(error, Error(kStoreErrorDomain, StoreInvalidModel, QStringLiteral("The object model is invalid: %1").arg(text)));
    return false;
}

// The passes must keep their order, since later ones use pointers and lists set by earlier ones.
// Calling this on a finalized model does nothing and succeeds. The flag is set at the very end, so
// a model that failed a check does not pass for a finished one.
bool ObjectModel::finalize(Error *error)
{
    if (m_finalized)
        return true;
    if (m_entities.size() > 250)
        return fail(error, QStringLiteral("too many entities"));

    // Names are gathered before a parent or destination is looked up, so an entity may refer to
    // one declared after it.
    m_byName.clear();
    for (size_t i = 0; i < m_entities.size(); ++i) {
        EntityDescription *e = m_entities[i].get();
        if (!isIdentifier(e->m_name))
            return fail(error, QStringLiteral("\"%1\" is not a valid entity name").arg(e->m_name));
        if (m_byName.contains(e->m_name))
            return fail(error, QStringLiteral("entity \"%1\" is declared twice").arg(e->m_name));
        e->m_model = this;
        e->m_entityIndex = int(i);
        m_byName.insert(e->m_name, e);
    }

    // Parents, roots, families.
    for (auto &ep : m_entities) {
        EntityDescription *e = ep.get();
        if (!e->m_parentName.isEmpty()) {
            EntityDescription *parent = m_byName.value(e->m_parentName);
            if (!parent)
                return fail(error, QStringLiteral("unknown parent \"%1\" of \"%2\"").arg(e->m_parentName, e->m_name));
            e->m_parent = parent;
            parent->m_subentities.append(e);
        }
    }
    for (auto &ep : m_entities) {
        EntityDescription *e = ep.get();
        // Climbing a cycle would never reach a root, so the climb is bounded; a true chain of 65
        // parents is refused by the same test. This has to precede collect(), whose recursion
        // would not end on a cycle either.
        int depth = 0;
        const EntityDescription *r = e;
        while (r->m_parent) {
            r = r->m_parent;
            if (++depth > 64)
                return fail(error, QStringLiteral("the parents of \"%1\" form a cycle").arg(e->m_name));
        }
        e->m_root = r;
    }
    // Families in declaration order: each entity, then (depth first) its subentities.
    std::function<void(EntityDescription *, QList<const EntityDescription *> &)> collect =
        [&](EntityDescription *e, QList<const EntityDescription *> &out) {
            out.append(e);
            for (const EntityDescription *sub : e->m_subentities)
                collect(const_cast<EntityDescription *>(sub), out);
        };
    for (auto &ep : m_entities) {
        ep->m_family.clear();
        collect(ep.get(), ep->m_family);
    }

    // Properties: indexes model-wide; inherited ones first. Parents are
    // handled before their children by walking from the roots.
    m_propertyCount = 0;
    // Copies the parent's finished lists, then adds the entity's own properties, so an inherited
    // property keeps one index throughout the family. With name on Animal, breed on Dog and lives
    // on Cat, in that order, the indexes are 0, 1 and 2, and Cat lists name and lives. Inherited
    // names are already in m_byName, so redeclaring one fails as a duplicate.
    std::function<bool(EntityDescription *)> resolveProperties = [&](EntityDescription *e) -> bool {
        e->m_all = e->m_parent ? e->m_parent->m_all : QList<const PropertyDescription *>();
        e->m_byName = e->m_parent ? e->m_parent->m_byName : QHash<QString, const PropertyDescription *>();
        for (auto &pp : e->m_own) {
            PropertyDescription *p = pp.get();
            if (!isIdentifier(p->m_name))
                return fail(error, QStringLiteral("\"%1\" is not a valid property name").arg(p->m_name));
            if (e->m_byName.contains(p->m_name) || p->m_name.endsWith(QLatin1String("_ent")))
                return fail(error, QStringLiteral("property \"%1.%2\" is declared twice or takes a reserved name")
                                       .arg(e->m_name, p->m_name));
            p->m_entity = e;
            p->m_index = m_propertyCount++;
            e->m_all.append(p);
            e->m_byName.insert(p->m_name, p);
        }
        if (e->m_all.size() > 512)
            return fail(error, QStringLiteral("entity \"%1\" has too many properties").arg(e->m_name));
        for (const EntityDescription *sub : e->m_subentities) {
            if (!resolveProperties(const_cast<EntityDescription *>(sub)))
                return false;
        }
        return true;
    };
    // Only roots are started here and the recursion reaches their subentities; starting those too
    // would number their properties twice.
    for (auto &ep : m_entities) {
        if (!ep->m_parent && !resolveProperties(ep.get()))
            return false;
    }
    if (m_propertyCount > 1000)
        return fail(error, QStringLiteral("too many properties"));

    // Destinations and inverses.
    for (auto &ep : m_entities) {
        for (auto &pp : ep->m_own) {
            PropertyDescription *p = pp.get();
            if (!p->isRelationship())
                continue;
            const EntityDescription *dest = m_byName.value(p->m_destinationName);
            if (!dest)
                return fail(error, QStringLiteral("unknown destination \"%1\" of \"%2.%3\"")
                                       .arg(p->m_destinationName, ep->m_name, p->m_name));
            p->m_destination = dest;
            if (!p->m_inverseName.isEmpty()) {
                // The inverse must name this relationship back and lead to this entity or one of
                // its ancestors. For Order.customer with the inverse orders, Customer.orders must
                // name customer and point to Order or a parent of Order. Its destination may not
                // be resolved yet when Customer comes later in the loop, hence the look-up by
                // name; an unknown name gives null and fails the test.
                const PropertyDescription *inv = dest->propertyNamed(p->m_inverseName);
                if (!inv || !inv->isRelationship() || inv->m_inverseName != p->m_name
                    || !ep->isKindOfEntity(inv->m_destination ? inv->m_destination : m_byName.value(inv->m_destinationName)))
                    return fail(error, QStringLiteral("the inverse \"%1\" of \"%2.%3\" does not point back")
                                           .arg(p->m_inverseName, ep->m_name, p->m_name));
                p->m_inverse = inv;
            }
            if (p->m_toMany && !p->m_mirrored.isEmpty())
                return fail(error, QStringLiteral("only to-one relationships mirror keys (\"%1.%2\")").arg(ep->m_name, p->m_name));
            for (const QString &k : p->m_mirrored) {
                const PropertyDescription *a = dest->propertyNamed(k);
                if (!a || !a->isAttribute() || a->isTransient())
                    return fail(error, QStringLiteral("\"%1.%2\" mirrors \"%3\", which is no stored attribute of \"%4\"")
                                           .arg(ep->m_name, p->m_name, k, dest->m_name));
            }
        }
    }
    // A to-many without an inverse would have no column to live in.
    for (auto &ep : m_entities) {
        for (auto &pp : ep->m_own) {
            if (pp->isToMany() && !pp->m_inverse)
                return fail(error, QStringLiteral("to-many \"%1.%2\" needs an inverse").arg(ep->m_name, pp->m_name));
        }
    }

    // Value layouts: largest entries first so nothing needs padding.
    for (auto &ep : m_entities) {
        ValueLayout &layout = ep->m_layout;
        layout.entries.assign(size_t(m_propertyCount), ValueLayout::Slot());
        // The block starts with one nil bit per property, in whole 64-bit words: 3 properties take
        // 1 word, 65 take 2 and none takes 0.
        layout.nilWords = int((ep->m_all.size() + 63) / 64);
        int offset = layout.nilWords * 8;
        QList<const PropertyDescription *> order = ep->m_all;
        std::stable_sort(order.begin(), order.end(), [](const PropertyDescription *a, const PropertyDescription *b) {
            return sizeOf(storageFor(*a)) > sizeOf(storageFor(*b));
        });
        // Nil bits follow the order of m_all, not the sorted order that decides the offsets.
        for (qsizetype i = 0; i < ep->m_all.size(); ++i)
            layout.entries[size_t(ep->m_all[i]->m_index)].nilBit = int(i);
        // For a String, an Integer32 and a Boolean, 8 bytes of nil bits come first, then the text
        // at 8, the number at 32 and the boolean at 40. Sizes of 24, 16 and 8 keep the offsets at
        // multiples of 8, and the one-byte booleans follow them.
        for (const PropertyDescription *p : order) {
            auto &slot = layout.entries[size_t(p->m_index)];
            slot.storage = storageFor(*p);
            slot.offset = offset;
            offset += sizeOf(slot.storage);
        }
        // Rounds up to a multiple of 8: the 41 bytes of that example become 48.
        layout.size = (offset + 7) & ~7;
        ep->m_initialValues.clear();
        for (const PropertyDescription *p : std::as_const(ep->m_all)) {
            if (p->isAttribute() && p->m_default.isValid()) {
                // A default is kept in the form its slot stores. One that convert() refuses, such
                // as 1.5 for an integer, adds no initial value.
                if (auto value = ObjectValues::convert(p->m_type, p->m_default))
                    ep->m_initialValues.push_back({p, std::move(*value)});
            }
        }
        ObjectValues::makeBlanks(ep.get(), layout);
    }

    // Version hashes over the stored shape, and the identifier over the
    // whole logical description: one text for the model and for stores.
    const StoreDescription logical = StoreDescription::describeModel(*this);
    for (auto &ep : m_entities)
        ep->m_versionHash = logical.versionHash(ep->m_name);
    m_versionIdentifier = StoreDescription::identifierFor(m_versionName, logical.logicalText());

    // Uses the inverses and destinations, so it has to run after they are resolved.
    computeDependents();
    resolveFactories();
    m_finalized = true;
    return true;
}

// Turns the declared paths around, from a derived key and what affects it to a changed key and
// what depends on it. Say Order.total is affected by lines.amount, and Line.order is the inverse
// of lines. A change of Order.lines then affects total on the same object, with a null `via`; a
// change of Line.amount affects total on the object reached via order.
void ObjectModel::computeDependents()
{
    for (auto &ep : m_entities)
        ep->m_dependents.clear();
    // Subentities inherit the key, so the entry goes to the whole family. Paths such as
    // lines.amount and lines.price yield the same entry for lines, which is kept once.
    auto addTo = [](const EntityDescription *e, const QString &key, EntityDescription::DependentKey dep) {
        for (const EntityDescription *member : e->selfAndDescendants()) {
            auto &list = const_cast<EntityDescription *>(member)->m_dependents[key];
            const bool present = std::any_of(list.cbegin(), list.cend(), [&](const auto &d) {
                return d.via == dep.via && d.key == dep.key;
            });
            if (!present)
                list.append(dep);
        }
    };
    for (auto &ep : m_entities) {
        for (auto it = ep->m_affecting.cbegin(); it != ep->m_affecting.cend(); ++it) {
            for (const QString &path : it.value()) {
                const QStringList parts = path.split(QLatin1Char('.'));
                if (parts.size() == 1) {
                    addTo(ep.get(), parts[0], {nullptr, it.key()});
                } else if (parts.size() == 2) {
                    // "rel.key": a change of rel itself, and of key on its destinations.
                    addTo(ep.get(), parts[0], {nullptr, it.key()});
                    const PropertyDescription *rel = ep->propertyNamed(parts[0]);
                    if (rel && rel->isRelationship() && rel->m_inverse)
                        addTo(rel->m_destination, parts[1], {rel->m_inverse, it.key()});
                }
                // Longer paths are not followed; declare them on the nearer entity.
            }
        }
    }
}

// Counts up from 1 for the whole process; the atomic increment gives concurrent callers different
// numbers.
quint64 EntityDescription::nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

const PropertyDescription *EntityDescription::propertyNamed(const QString &name) const
{
    // Keys are named by literals whose text stays at one address, and every
    // accessor looks its key up: a small cache per thread by entity and
    // text address skips hashing the name. A hit is confirmed against the
    // property's own name, so a text at a reused address, or an entity of
    // a newer model at a reused address, cannot answer the wrong property.
    struct Entry
    {
        const EntityDescription *entity = nullptr;
        const QChar *text = nullptr;
        qsizetype position = 0; // in m_all
    };
    static thread_local std::array<Entry, 256> cache;
    const QChar *text = name.constData();
    // The mask picks one of 256 entries, which works because the size is a power of two. Names
    // that land on the same entry overwrite each other.
    Entry &entry = cache[(quintptr(text) >> 3 ^ quintptr(this) >> 6) & (cache.size() - 1)];
    // The position is tested before use because an entity at a reused address may have fewer
    // properties. Storing a position, not a pointer, means a stale entry never leads to a property
    // that is gone.
    if (entry.entity == this && entry.text == text && entry.position < m_all.size()) {
        const PropertyDescription *p = m_all[entry.position];
        if (p->name() == name)
            return p;
    }
    const PropertyDescription *p = m_byName.value(name);
    if (p) {
        const qsizetype position = m_all.indexOf(p);
        if (position >= 0)
            entry = {this, text, position};
    }
    return p;
}

QVariantMap ObjectModel::entityVersionHashes() const
{
    QVariantMap hashes;
    for (const auto &e : m_entities)
        hashes.insert(e->m_name, e->m_versionHash);
    return hashes;
}

// An entity added, dropped or changed on either side makes the maps differ, while the order of
// declaration plays no part. Metadata without hashes is incompatible even with a model that has no
// entities.
bool ObjectModel::isConfigurationCompatibleWithStoreMetadata(const QVariantMap &metadata) const
{
    const QVariantMap stored = metadata.value(QLatin1String(kStoreEntityVersionHashesKey)).toMap();
    return !stored.isEmpty() && stored == entityVersionHashes();
}

// A finalized model's own entities use the factory resolved beforehand. Otherwise, as before
// finalize(), the nearest factory is searched by name on each call. A null entity gives a plain
// ManagedObject.
std::unique_ptr<ManagedObject> ObjectModel::makeObject(const EntityDescription *entity) const
{
    if (m_finalized && entity && entity->model() == this)
        return entity->m_factory ? entity->m_factory() : std::make_unique<ManagedObject>();
    for (const EntityDescription *e = entity; e; e = e->superentity()) {
        const auto it = m_factories.constFind(e->name());
        if (it != m_factories.constEnd() && *it)
            return (*it)();
    }
    return std::make_unique<ManagedObject>();
}

} // namespace mirvo
