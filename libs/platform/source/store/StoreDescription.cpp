/*
 * Keeps a plain-value picture of a model's entities, together with the tables, columns and codes
 * that store them, and converts it to other forms. The logical half is read from an ObjectModel
 * and the physical half is added from a StoreSchema; it can then be given back as a StoreLayout,
 * written to and read from nested variants, or reduced to text and digests for comparison.
 * Entities must stay sorted by name, because lookup is a binary search and the walks up the
 * parents go through it. The texts also follow the stored order, so sorting is what makes equal
 * models give equal digests.
 */
#include "store/StoreDescription.h"

#include "store/ObjectModel.h"
#include "store/ObjectValues.h"
#include "store/StoreSchema.h"

#include <QCryptographicHash>

#include <algorithm>

namespace mirvo {

namespace {

// These words go into the property list and into the digested texts. Changing one would alter the
// digests and make lists already written unreadable to typeNamed().
const char *typeName(AttributeType t)
{
    switch (t) {
    case AttributeType::Integer16: return "int16";
    case AttributeType::Integer32: return "int32";
    case AttributeType::Integer64: return "int64";
    case AttributeType::Decimal: return "decimal";
    case AttributeType::Double: return "double";
    case AttributeType::String: return "string";
    case AttributeType::Boolean: return "bool";
    case AttributeType::Date: return "date";
    case AttributeType::Binary: return "binary";
    }
    // Reached only for a value outside the enumerators above. typeNamed() does not know this word,
    // so a list that contains it is refused when read.
    return "?";
}

// Tries each type against typeName(), so the words are spelled in one place. A new type has to be
// added to this list too, or its descriptions could be written but not read back.
std::optional<AttributeType> typeNamed(const QString &name)
{
    for (AttributeType t : {AttributeType::Integer16, AttributeType::Integer32, AttributeType::Integer64,
                            AttributeType::Decimal, AttributeType::Double, AttributeType::String,
                            AttributeType::Boolean, AttributeType::Date, AttributeType::Binary}) {
        if (name == QLatin1String(typeName(t)))
            return t;
    }
    return std::nullopt;
}

// The prefix keeps the cases apart: no default is "none", while the string "none" gives "vnone".
// An empty string gives "v" and an empty byte array "x"; the bytes 01 ff give "x01ff".
QByteArray defaultText(const QVariant &value)
{
    if (!value.isValid())
        return "none";
    if (value.typeId() == QMetaType::QByteArray)
        return "x" + value.toByteArray().toHex();
    return "v" + value.toString().toUtf8();
}

} // namespace

// Fills only what the model itself knows; table, code, column and join table names are left for
// describe(). Everything but the indexes is sorted by name, so the order in which the model lists
// its entities and properties does not show in the result.
StoreDescription StoreDescription::describeModel(const ObjectModel &model)
{
    StoreDescription d;
    for (const auto &ep : model.entities()) {
        StoredEntity e;
        e.name = ep->name();
        e.parent = ep->parentName();
        e.abstract = ep->isAbstract();
        e.indexes = ep->indexes();
        for (const PropertyDescription *p : ep->properties()) {
            // A property belonging to another entity is skipped, so each is recorded once, under
            // the entity that declares it. allAttributes() and allRelationships() gather the rest
            // by walking the parents.
            if (p->entity() != ep.get())
                continue;
            if (p->isAttribute()) {
                // Transient attributes leave no trace in the description, so adding or removing
                // one changes neither the logical text nor the version hash.
                if (p->isTransient())
                    continue;
                StoredAttribute a;
                a.name = p->name();
                a.type = p->attributeType();
                a.optional = p->isOptional();
                // The default is kept in the form its column would hold, after conversion to the
                // attribute's type. One that cannot be converted stays invalid and is then treated
                // as no default at all.
                if (p->defaultValue().isValid()) {
                    if (auto v = ObjectValues::convert(p->attributeType(), p->defaultValue()))
                        a.defaultValue = StoreSchema::toColumn(p->attributeType(), *v);
                }
                a.indexed = p->isIndexed();
                e.attributes.push_back(std::move(a));
            } else {
                StoredRelationship r;
                r.name = p->name();
                // An unresolved destination becomes an empty name, which fromPropertyList()
                // refuses.
                r.destination = p->destinationEntity() ? p->destinationEntity()->name() : QString();
                r.toMany = p->isToMany();
                r.ordered = p->isOrdered();
                r.optional = p->isOptional();
                r.inverse = p->inverseRelationship() ? p->inverseRelationship()->name() : QString();
                r.mirroredKeys = p->mirroredKeys();
                e.relationships.push_back(std::move(r));
            }
        }
        std::sort(e.attributes.begin(), e.attributes.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
        std::sort(e.relationships.begin(), e.relationships.end(),
                  [](const auto &a, const auto &b) { return a.name < b.name; });
        d.entities.push_back(std::move(e));
    }
    // entity() depends on this order.
    std::sort(d.entities.begin(), d.entities.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    return d;
}

namespace {

QVariantList stringList(const QStringList &list)
{
    QVariantList out;
    for (const QString &s : list)
        out.append(s);
    return out;
}

QStringList toStrings(const QVariant &value)
{
    QStringList out;
    for (const QVariant &v : value.toList())
        out.append(v.toString());
    return out;
}

} // namespace

// Looks at the entity's own attributes only, not its parents'. The search is linear because
// attributes read by fromPropertyList() keep the order of the list. The pointer is good only while
// the vector is unchanged.
const StoredAttribute *StoredEntity::attribute(const QString &name) const
{
    for (const StoredAttribute &a : attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

const StoredRelationship *StoredEntity::relationship(const QString &name) const
{
    for (const StoredRelationship &r : relationships) {
        if (r.name == name)
            return &r;
    }
    return nullptr;
}

const StoredEntity *StoreDescription::entity(const QString &name) const
{
    // lower_bound gives the first name not less than the one sought, so the name must still be
    // compared: looking for "B" among "A" and "C" lands on "C".
    const auto it = std::lower_bound(entities.begin(), entities.end(), name,
                                     [](const StoredEntity &e, const QString &n) { return e.name < n; });
    return it != entities.end() && it->name == name ? &*it : nullptr;
}

// The entity's own attributes come first, then its parent's, and so on up to the root. An unknown
// name gives an empty result, and a parent that is not described ends the walk there.
std::vector<const StoredAttribute *> StoreDescription::allAttributes(const QString &name) const
{
    std::vector<const StoredAttribute *> out;
    int depth = 0;
    // The limit of 64 levels ends the walk should parents form a loop, which fromPropertyList()
    // does not check for.
    for (const StoredEntity *e = entity(name); e && depth < 64; e = entity(e->parent), ++depth) {
        for (const StoredAttribute &a : e->attributes)
            out.push_back(&a);
        if (e->parent.isEmpty())
            break;
    }
    return out;
}

std::vector<const StoredRelationship *> StoreDescription::allRelationships(const QString &name) const
{
    std::vector<const StoredRelationship *> out;
    int depth = 0;
    // The same walk as in allAttributes(), with the same order and the same limit.
    for (const StoredEntity *e = entity(name); e && depth < 64; e = entity(e->parent), ++depth) {
        for (const StoredRelationship &r : e->relationships)
            out.push_back(&r);
        if (e->parent.isEmpty())
            break;
    }
    return out;
}

// Describes the schema's model, then fills in where the schema keeps each part. Retired codes are
// not set here.
StoreDescription StoreDescription::describe(const StoreSchema &schema)
{
    const ObjectModel &model = schema.model();
    StoreDescription d = describeModel(model);
    const StoreLayout &layout = schema.layout();
    for (StoredEntity &e : d.entities) {
        // Not checked for null, since the name was taken from this same model a moment ago.
        const EntityDescription *entity = model.entityNamed(e.name);
        // Tables are listed under the root entity, so a whole inheritance tree shares one table
        // name, while the code is asked for each entity separately.
        e.table = layout.tables.value(entity->rootEntity()->name());
        e.code = schema.entityCode(entity);
        for (StoredAttribute &a : e.attributes)
            a.column = layout.columns.value(StoreLayout::key(e.name, a.name));
        for (StoredRelationship &r : e.relationships) {
            // A to-one relationship lives in a column of its own. A to-many has a join table if
            // the layout lists one, and otherwise keeps an empty name.
            if (!r.toMany)
                r.column = layout.columns.value(StoreLayout::key(e.name, r.name));
            else
                r.joinTable = layout.joinTables.value(StoreLayout::key(e.name, r.name));
        }
    }
    // Set only here: a description straight from describeModel() has no identifier, and
    // fromPropertyList() would refuse it once written out.
    d.versionIdentifier = model.versionIdentifier();
    return d;
}

// The reverse of describe(): rebuilds the lookup tables from the stored names, under the same
// keys.
StoreLayout StoreDescription::layout() const
{
    StoreLayout layout;
    for (const StoredEntity &e : entities) {
        layout.codes.insert(e.name, e.code);
        // Only roots are entered, matching the lookup by root entity in describe(). With "Car"
        // under "Vehicle", the table is found under "Vehicle" alone.
        if (e.parent.isEmpty())
            layout.tables.insert(e.name, e.table);
        for (const StoredAttribute &a : e.attributes)
            layout.columns.insert(StoreLayout::key(e.name, a.name), a.column);
        for (const StoredRelationship &r : e.relationships) {
            // Every to-one gets a column entry, while a to-many without a join table gets no entry
            // rather than an empty one.
            if (!r.toMany)
                layout.columns.insert(StoreLayout::key(e.name, r.name), r.column);
            else if (!r.joinTable.isEmpty())
                layout.joinTables.insert(StoreLayout::key(e.name, r.name), r.joinTable);
        }
    }
    return layout;
}

// Text of the model alone: tables, columns, codes and the version identifier are left out, so two
// stores with the same model but different layouts give the same text. A string attribute "title"
// might read "attribute title string optional default none indexed". Any change in the wording
// changes the identifiers made from it.
QByteArray StoreDescription::logicalText() const
{
    QByteArray text;
    for (const StoredEntity &e : entities) {
        text += "entity " + e.name.toUtf8() + " parent " + e.parent.toUtf8() + (e.abstract ? " abstract" : "") + "\n";
        for (const StoredAttribute &a : e.attributes) {
            text += "  attribute " + a.name.toUtf8() + " " + typeName(a.type) + (a.optional ? " optional" : " required")
                + " default " + defaultText(a.defaultValue) + (a.indexed ? " indexed" : "") + "\n";
        }
        for (const StoredRelationship &r : e.relationships) {
            text += "  relationship " + r.name.toUtf8() + " -> " + r.destination.toUtf8() + (r.toMany ? " many" : " one")
                + (r.ordered ? " ordered" : "") + (r.optional ? " optional" : " required") + " inverse "
                + r.inverse.toUtf8() + " mirrors " + r.mirroredKeys.join(QLatin1Char(',')).toUtf8() + "\n";
        }
        // Indexes are not sorted anywhere, so listing the same ones in another order gives a
        // different text.
        for (const QStringList &index : e.indexes)
            text += "  index " + index.join(QLatin1Char(',')).toUtf8() + "\n";
    }
    return text;
}

QString StoreDescription::identifierFor(const QString &name, const QByteArray &logicalText)
{
    // The first 8 of the digest's 32 bytes make 16 hex digits, so the name "Main" gives "Main-"
    // and 16 digits, 21 characters in all.
    const QByteArray digest = QCryptographicHash::hash(logicalText, QCryptographicHash::Sha256);
    return name + QLatin1Char('-') + QString::fromLatin1(digest.left(8).toHex());
}

// A digest for one entity, narrower than logicalText() in what it counts and wider in whom it
// asks. Inherited properties are included, so a change in a parent reaches its children's hashes
// too. Optionality of properties, defaults and indexes are left out, so changing those keeps the
// hash. Empty when the entity is not described.
QByteArray StoreDescription::versionHash(const QString &name) const
{
    const StoredEntity *e = entity(name);
    if (!e)
        return {};
    QByteArray text = "entity " + e->name.toUtf8() + " parent " + e->parent.toUtf8() + (e->abstract ? " abstract" : "") + "\n";
    struct Line
    {
        QString name;
        QByteArray text;
    };
    std::vector<Line> lines;
    for (const StoredAttribute *a : allAttributes(name))
        lines.push_back({a->name, "attribute " + a->name.toUtf8() + " " + typeName(a->type) + "\n"});
    for (const StoredRelationship *r : allRelationships(name)) {
        lines.push_back({r->name, "relationship " + r->name.toUtf8() + " -> " + r->destination.toUtf8()
                                      + (r->toMany ? " many" : " one") + (r->ordered ? " ordered" : "") + " inverse "
                                      + r->inverse.toUtf8() + " mirrors " + r->mirroredKeys.join(QLatin1Char(',')).toUtf8()
                                      + "\n"});
    }
    // Sorting mixes own and inherited properties by name, so moving an attribute from a parent to
    // its child leaves the child's hash as it was. The sort is stable, so lines with equal names
    // keep a fixed order: attributes before relationships, own before inherited.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.name < b.name; });
    for (const Line &l : lines)
        text += l.text;
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1);
}

// Writes the logical and the physical half together, in the order held here. Keys and type words
// must match those fromPropertyList() reads.
QVariantMap StoreDescription::toPropertyList() const
{
    QVariantList list;
    for (const StoredEntity &e : entities) {
        QVariantList attributes;
        for (const StoredAttribute &a : e.attributes) {
            QVariantMap m{{QStringLiteral("name"), a.name},
                          {QStringLiteral("type"), QLatin1String(typeName(a.type))},
                          {QStringLiteral("optional"), a.optional},
                          {QStringLiteral("indexed"), a.indexed},
                          {QStringLiteral("column"), a.column}};
            // An absent key reads back as an invalid variant, which is how "no default" is told
            // apart from an empty one.
            if (a.defaultValue.isValid())
                m.insert(QStringLiteral("default"), a.defaultValue);
            attributes.append(m);
        }
        QVariantList relationships;
        for (const StoredRelationship &r : e.relationships) {
            QVariantMap m{{QStringLiteral("name"), r.name},
                          {QStringLiteral("destination"), r.destination},
                          {QStringLiteral("toMany"), r.toMany},
                          {QStringLiteral("ordered"), r.ordered},
                          {QStringLiteral("optional"), r.optional},
                          {QStringLiteral("inverse"), r.inverse},
                          {QStringLiteral("mirroredKeys"), stringList(r.mirroredKeys)}};
            // Left out when empty, as for a to-many; reading the missing key gives the empty
            // string again.
            if (!r.column.isEmpty())
                m.insert(QStringLiteral("column"), r.column);
            if (!r.joinTable.isEmpty())
                m.insert(QStringLiteral("joinTable"), r.joinTable);
            relationships.append(m);
        }
        QVariantList indexes;
        // The explicit QVariant makes each index one nested element. Appending the bare list would
        // splice its items in, and an index over two properties would become two loose strings.
        for (const QStringList &index : e.indexes)
            indexes.append(QVariant(stringList(index)));
        list.append(QVariantMap{{QStringLiteral("name"), e.name},
                                {QStringLiteral("parent"), e.parent},
                                {QStringLiteral("abstract"), e.abstract},
                                {QStringLiteral("table"), e.table},
                                {QStringLiteral("code"), e.code},
                                {QStringLiteral("attributes"), attributes},
                                {QStringLiteral("relationships"), relationships},
                                {QStringLiteral("indexes"), indexes}});
    }
    QVariantList retired;
    for (qint64 code : retiredCodes)
        retired.append(code);
    return {{QStringLiteral("versionIdentifier"), versionIdentifier},
            {QStringLiteral("entities"), list},
            {QStringLiteral("retiredCodes"), retired}};
}

// All or nothing: the first entity, attribute or relationship lacking something essential makes
// the whole result nullopt, so a caller never gets half a description. Flags are not essential,
// and a missing one reads as false.
std::optional<StoreDescription> StoreDescription::fromPropertyList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    StoreDescription d;
    d.versionIdentifier = map.value(QStringLiteral("versionIdentifier")).toString();
    if (d.versionIdentifier.isEmpty())
        return std::nullopt;
    for (const QVariant &ev : map.value(QStringLiteral("entities")).toList()) {
        const QVariantMap em = ev.toMap();
        StoredEntity e;
        e.name = em.value(QStringLiteral("name")).toString();
        e.parent = em.value(QStringLiteral("parent")).toString();
        e.abstract = em.value(QStringLiteral("abstract")).toBool();
        e.table = em.value(QStringLiteral("table")).toString();
        e.code = em.value(QStringLiteral("code")).toLongLong();
        // A missing or non-numeric code converts to 0, so this one test catches both as well as
        // negative codes.
        if (e.name.isEmpty() || e.table.isEmpty() || e.code <= 0)
            return std::nullopt;
        for (const QVariant &av : em.value(QStringLiteral("attributes")).toList()) {
            const QVariantMap am = av.toMap();
            StoredAttribute a;
            a.name = am.value(QStringLiteral("name")).toString();
            const auto type = typeNamed(am.value(QStringLiteral("type")).toString());
            // An unknown type word is refused rather than replaced by a guess, since the type
            // decides how the column is understood.
            if (a.name.isEmpty() || !type)
                return std::nullopt;
            a.type = *type;
            a.optional = am.value(QStringLiteral("optional")).toBool();
            // Taken as it stands, already in column form; invalid when the key is absent.
            a.defaultValue = am.value(QStringLiteral("default"));
            a.indexed = am.value(QStringLiteral("indexed")).toBool();
            a.column = am.value(QStringLiteral("column")).toString();
            if (a.column.isEmpty())
                return std::nullopt;
            e.attributes.push_back(std::move(a));
        }
        for (const QVariant &rv : em.value(QStringLiteral("relationships")).toList()) {
            const QVariantMap rm = rv.toMap();
            StoredRelationship r;
            r.name = rm.value(QStringLiteral("name")).toString();
            r.destination = rm.value(QStringLiteral("destination")).toString();
            r.toMany = rm.value(QStringLiteral("toMany")).toBool();
            r.ordered = rm.value(QStringLiteral("ordered")).toBool();
            r.optional = rm.value(QStringLiteral("optional")).toBool();
            r.inverse = rm.value(QStringLiteral("inverse")).toString();
            r.mirroredKeys = toStrings(rm.value(QStringLiteral("mirroredKeys")));
            r.column = rm.value(QStringLiteral("column")).toString();
            r.joinTable = rm.value(QStringLiteral("joinTable")).toString();
            // A to-one cannot be stored without its column. A to-many may lack a join table, just
            // as describe() may leave it empty.
            if (r.name.isEmpty() || r.destination.isEmpty() || (!r.toMany && r.column.isEmpty()))
                return std::nullopt;
            e.relationships.push_back(std::move(r));
        }
        for (const QVariant &iv : em.value(QStringLiteral("indexes")).toList())
            e.indexes.append(toStrings(iv));
        d.entities.push_back(std::move(e));
    }
    // May be absent, which gives no retired codes.
    for (const QVariant &c : map.value(QStringLiteral("retiredCodes")).toList())
        d.retiredCodes.append(c.toLongLong());
    // The list may come in any order, and entity() needs this one. Attributes and relationships
    // are not sorted again, so logicalText() repeats the order they were written in.
    std::sort(d.entities.begin(), d.entities.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    // A description without entities counts as unreadable, not as an empty model.
    if (d.entities.empty())
        return std::nullopt;
    return d;
}

} // namespace mirvo
