/*
 * Turns an object model into the SQL of an SQLite store: its tables, indexes and row statements,
 * and the expressions that predicates and sorting use for key paths. The constructor takes a
 * layout of names and codes, or makes one from the model, and builds the tables, column positions
 * and join tables from it; the const methods then only read these. A family of entities shares its
 * root's table, so a property's position in that table's column list ties statements, definitions
 * and key paths together. The static conversions carry values to and from column form, and
 * constants are bound through the same encoding, so both sides of a comparison agree.
 */
#include "store/StoreSchema.h"

#include "predicate/PredicateValues.h"
#include "store/ManagedObject.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace mirvo {

namespace {

QString quoted(const QString &name)
{
    // Names are identifiers (checked by the model), so quoting is enough.
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Other marks columns whose stored form differs from the constant they are compared with. The
// Decimal, Date and object columns made below therefore come with a bind function that converts
// the constant first.
SqlColumnType columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
        return SqlColumnType::Integer;
    case AttributeType::Double:
        return SqlColumnType::Real;
    case AttributeType::String:
        return SqlColumnType::Text;
    case AttributeType::Binary:
        return SqlColumnType::Blob;
    case AttributeType::Decimal:
    case AttributeType::Date:
        return SqlColumnType::Other;
    }
    return SqlColumnType::Other;
}

const char *declaredColumnType(AttributeType type)
{
    switch (columnType(type)) {
    case SqlColumnType::Integer:
        return "INTEGER";
    case SqlColumnType::Real:
        return "REAL";
    case SqlColumnType::Text:
        return "TEXT";
    case SqlColumnType::Blob:
        return "BLOB";
    case SqlColumnType::Other:
        // A Decimal must be declared TEXT: under INTEGER affinity SQLite would turn the encoded
        // "35001" into the number 35001, and the text order would be lost. Dates are milliseconds,
        // so INTEGER suits them.
        return type == AttributeType::Date ? "INTEGER" : "TEXT";
    }
    return "";
}

// An object constant as a row number: permanent objects of this store only.
// Temporary (unsaved) objects have no row, so -1 matches nothing, as they
// match no row in memory either.
std::optional<QVariant> bindObject(const QVariant &value)
{
    // A constant that is not an object reference, or one whose object is null or not a
    // ManagedObject, gives nullopt rather than a key that matches nothing.
    if (value.metaType() != QMetaType::fromType<ObjectReference>())
        return std::nullopt;
    const auto *object = dynamic_cast<const ManagedObject *>(value.value<ObjectReference>().object());
    if (!object)
        return std::nullopt;
    const ObjectID id = object->objectID();
    return QVariant::fromValue(qint64(id.isTemporaryID() ? -1 : id.primaryKey()));
}

} // namespace

const char *StoreSchema::declaredType(AttributeType type)
{
    return declaredColumnType(type);
}

// Chooses the names and codes for a store that brings no layout. Nothing here is quoted yet; the
// constructor quotes the names when it builds SQL from them.
void StoreSchema::makeLayout()
{
    for (const auto &ep : m_model.entities()) {
        const EntityDescription *e = ep.get();
        // Codes start at 1 because a lookup of an absent entity in the layout answers 0, which the
        // constructor's assertion then catches.
        m_layout.codes.insert(e->name(), e->entityIndex() + 1);
        if (e->superentity())
            continue;
        m_layout.tables.insert(e->name(), e->name());
        // A name two entities of a family share is told apart by the later one's entity.
        QSet<QString> used;
        for (const EntityDescription *member : e->selfAndDescendants()) {
            for (const PropertyDescription *p : member->properties()) {
                // A property is handled at the entity that declares it, so one that a subentity
                // inherits does not get a second column.
                if (p->entity() != member || !p->isStoredInRow())
                    continue;
                // For example, if Car and Boat are in one family and both declare "length", the
                // one visited first keeps "length" and Boat, visited second, gets "Boat_length".
                // The set is per family, as families have tables of their own.
                QString name = p->name();
                if (used.contains(name))
                    name = member->name() + QLatin1Char('_') + name;
                used.insert(name);
                m_layout.columns.insert(StoreLayout::key(member->name(), p->name()), name);
            }
        }
    }
    for (const auto &ep : m_model.entities()) {
        for (const PropertyDescription *p : ep->properties()) {
            if (p->entity() != ep.get() || !p->isManyToMany())
                continue;
            const PropertyDescription *inv = p->inverseRelationship();
            const QString mine = p->entity()->name() + QLatin1Char('_') + p->name();
            const QString theirs = inv->entity()->name() + QLatin1Char('_') + inv->name();
            // Both sides of a many-to-many pair come through here, and the comparison lets one of
            // them name the table: of "Note_tags" and "Tag_notes" the first is smaller, giving
            // "_join_Note_tags". Equality has to pass too, or a relationship that is its own
            // inverse would get no table.
            if (mine <= theirs)
                m_layout.joinTables.insert(StoreLayout::key(p->entity()->name(), p->name()), QLatin1String("_join_") + mine);
        }
    }
}

StoreSchema::StoreSchema(const ObjectModel &model, const StoreLayout *layout) : m_model(model)
{
    // A given layout is used as it stands, so its names and codes may differ from what the model
    // would yield now. Everything below must therefore look names up in m_layout and not build
    // them from the model again.
    if (layout)
        m_layout = *layout;
    else
        makeLayout();

    // There is a slot for every entity, but only the slots of root entities are filled; a null
    // root marks the others, which the definition methods skip. In m_column, -1 marks a property
    // without a row column.
    m_tables.resize(model.entities().size());
    m_column.assign(size_t(model.propertyCount()), -1);
    m_codes.assign(model.entities().size(), 0);
    for (const auto &ep : model.entities()) {
        const qint64 code = m_layout.codes.value(ep->name());
        // The code is an index into m_byCode, so the upper bound also limits how large that vector
        // can grow. Codes from a given layout may have gaps, and those stay null.
        Q_ASSERT(code > 0 && code < (1 << 20));
        m_codes[size_t(ep->entityIndex())] = code;
        if (code >= qint64(m_byCode.size()))
            m_byCode.resize(size_t(code + 1), nullptr);
        m_byCode[size_t(code)] = ep.get();
    }

    for (const auto &ep : model.entities()) {
        const EntityDescription *root = ep.get();
        if (root->superentity())
            continue;
        Table &t = m_tables[size_t(root->entityIndex())];
        t.root = root;
        t.name = quoted(m_layout.tables.value(root->name()));
        // Positions count from these three, so _pk is 0, _ent 1 and _ver 2. The select list, the
        // insert parameters and m_column all follow this one order.
        t.columns = {QStringLiteral("_pk"), QStringLiteral("_ent"), QStringLiteral("_ver")};
        for (const EntityDescription *e : root->selfAndDescendants()) {
            for (const PropertyDescription *p : e->properties()) {
                if (p->entity() != e || !p->isStoredInRow())
                    continue;
                const QString name = m_layout.columns.value(StoreLayout::key(e->name(), p->name()));
                Q_ASSERT(!name.isEmpty());
                // The position is taken before the column is appended. A to-one then occupies
                // consecutive places: its key, the entity code right after it, and its mirrored
                // values; tableDefinitions relies on the code being at the next position.
                m_column[size_t(p->index())] = int(t.columns.size());
                t.columns.append(quoted(name));
                if (p->isToOne()) {
                    t.columns.append(quoted(name + QLatin1String("_ent")));
                    // Not a row column: written and read only for the order.
                    if (const PropertyDescription *inv = p->inverseRelationship(); inv && inv->isToMany() && inv->isOrdered())
                        m_order.insert(p->index(), quoted(name + QLatin1String("_ord")));
                    // A mirrored key is a copy of the destination's attribute kept in the
                    // referring row. For a to-one "customer" mirroring "name" the column is
                    // "customer__name", found again under the property's index and the key, as in
                    // "17/name".
                    for (const QString &k : p->mirroredKeys()) {
                        m_mirror.insert(QString::number(p->index()) + QLatin1Char('/') + k, int(t.columns.size()));
                        t.columns.append(quoted(name + QLatin1String("__") + k));
                    }
                }
            }
        }
        // The alias t0 is part of the list, so a statement using it must name the table t0.
        // resolveKeyPath starts from the same alias, which lets its expressions stand in the same
        // query.
        QStringList select;
        for (const QString &c : std::as_const(t.columns))
            select.append(QLatin1String("t0.") + c);
        t.selectColumns = select.join(QLatin1String(", "));
        QStringList marks(t.columns.size(), QStringLiteral("?"));
        const QString row = QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        // OR ROLLBACK: a failing row ends the whole save's transaction, as
        // the save would anyway, so a statement of many rows needs no
        // journal of its own to undo just itself.
        t.insertSql = QStringLiteral("INSERT OR ROLLBACK INTO %1 (%2) VALUES %3").arg(t.name, t.columns.join(QLatin1String(", ")), row);
        // Entry k inserts 2 to the power k rows in one statement: 1, 2, 4 and so on. Any number of
        // rows can be made up from these few texts, 13 for instance as 8 + 4 + 1, instead of a new
        // statement for each count.
        for (int k = 0; k <= kInsertBatchLog2; ++k) {
            QString sql = t.insertSql;
            for (int r = 1; r < (1 << k); ++r)
                sql += QLatin1String(", ") + row;
            t.insertBatches.append(sql);
        }
        QStringList sets;
        // The parameters are the value columns from kFirstValueColumn on, in table order, then the
        // key and the version the writer read. If that version is 4, the row becomes 5, and a
        // second writer still holding 4 matches no row; the count of changed rows is what tells
        // this apart from success. Deleting uses the same test.
        for (qsizetype i = kFirstValueColumn; i < t.columns.size(); ++i)
            sets.append(t.columns[i] + QLatin1String(" = ?"));
        sets.append(QStringLiteral("_ver = _ver + 1"));
        t.updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE _pk = ? AND _ver = ?").arg(t.name, sets.join(QLatin1String(", ")));
        t.deleteSql = QStringLiteral("DELETE FROM %1 WHERE _pk = ? AND _ver = ?").arg(t.name);
    }

    for (const auto &ep : model.entities()) {
        for (const PropertyDescription *p : ep->properties()) {
            if (p->entity() != ep.get() || !p->isManyToMany())
                continue;
            // Only the side that named the table in the layout finds it here, so each pair yields
            // one entry and its owner is the "src" side.
            const QString name = m_layout.joinTables.value(StoreLayout::key(p->entity()->name(), p->name()));
            if (!name.isEmpty())
                m_joins.push_back({p, quoted(name)});
        }
    }
}

// The column that keeps the order of a to-many's members, or empty when it is unordered or has no
// inverse. One-to-many order lives in the member's own row, beside its to-one; many-to-many order
// lives in the join table, where each side has a column of its own because the two lists are
// ordered independently.
QString StoreSchema::orderColumn(const PropertyDescription *toMany, bool *inJoinTable) const
{
    if (inJoinTable)
        *inJoinTable = false;
    if (!toMany || !toMany->isToMany() || !toMany->isOrdered() || !toMany->inverseRelationship())
        return {};
    if (toMany->isManyToMany()) {
        bool source = false;
        if (!joinTable(toMany, &source))
            return {};
        if (inJoinTable)
            *inJoinTable = true;
        return source ? QStringLiteral("src_ord") : QStringLiteral("dst_ord");
    }
    return m_order.value(toMany->inverseRelationship()->index());
}

int StoreSchema::mirrorColumnOf(const PropertyDescription *relationship, const QString &key) const
{
    return m_mirror.value(QString::number(relationship->index()) + QLatin1Char('/') + key, -1);
}

// Either side of the relationship finds the same table; isSource tells whether p's own objects are
// in "src" or in "dst". A relationship that is its own inverse counts as the source. The pointer
// leads into m_joins, and isSource is left untouched when null is returned.
const StoreSchema::JoinTable *StoreSchema::joinTable(const PropertyDescription *p, bool *isSource) const
{
    for (const JoinTable &j : m_joins) {
        if (j.owner == p || j.owner == p->inverseRelationship()) {
            if (isSource)
                *isSource = j.owner == p;
            return &j;
        }
    }
    return nullptr;
}

// The column order here can differ from that in Table::columns, since an order column is defined
// after its relationship but is absent from that list. This does no harm as long as statements
// name their columns, as the insert, update and select texts do.
std::vector<StoreSchema::TableDefinition> StoreSchema::tableDefinitions() const
{
    std::vector<TableDefinition> tables;
    auto bare = [](const QString &quotedName) { return quotedName.mid(1, quotedName.size() - 2); };
    for (const Table &t : m_tables) {
        if (!t.root)
            continue;
        TableDefinition table;
        table.name = bare(t.name);
        // AUTOINCREMENT keeps a high-water mark, so the key of a deleted row is
        // never handed out again: an id held elsewhere must not find a new object.
        QStringList defs = {QStringLiteral("_pk INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("_ent INTEGER NOT NULL"),
                            QStringLiteral("_ver INTEGER NOT NULL")};
        // Adds a column to both the SQL and the description. The three bookkeeping columns bypass
        // it and so are not in table.columns. The attribute is passed only for a property's own
        // column; for references, mirrors and order columns it stays null.
        auto add = [&](const QString &column, const QString &type, const PropertyDescription *attribute = nullptr) {
            defs.append(column + QLatin1Char(' ') + type);
            table.columns.push_back({bare(column), type, attribute});
        };
        for (const EntityDescription *e : t.root->selfAndDescendants()) {
            for (const PropertyDescription *p : e->properties()) {
                if (p->entity() != e || !p->isStoredInRow())
                    continue;
                const int col = columnOf(p);
                if (p->isAttribute()) {
                    add(t.columns[col], QLatin1String(declaredType(p->attributeType())), p);
                    continue;
                }
                add(t.columns[col], QStringLiteral("INTEGER"));
                add(t.columns[col + 1], QStringLiteral("INTEGER"));
                for (const QString &k : p->mirroredKeys()) {
                    // Mirrored keys must name attributes of the destination entity, as the result
                    // is used without a null test. The copy gets the type of its original, so both
                    // hold the same encoding.
                    const PropertyDescription *a = p->destinationEntity()->propertyNamed(k);
                    add(t.columns[mirrorColumnOf(p, k)], QLatin1String(declaredType(a->attributeType())));
                }
                if (const QString ord = m_order.value(p->index()); !ord.isEmpty())
                    add(ord, QStringLiteral("INTEGER"));
            }
        }
        table.sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, defs.join(QLatin1String(", ")));
        tables.push_back(std::move(table));
    }
    // The primary key allows each pair once and, without a rowid, is the table's own B-tree. It
    // answers searches from src; the "_dst" index made in indexDefinitions answers those from dst.
    for (const JoinTable &j : m_joins) {
        TableDefinition table;
        table.name = bare(j.name);
        table.sql = QStringLiteral("CREATE TABLE %1 (src INTEGER NOT NULL, dst INTEGER NOT NULL, src_ord INTEGER, dst_ord INTEGER, PRIMARY KEY (src, dst)) WITHOUT ROWID").arg(j.name);
        for (const char *column : {"src", "dst", "src_ord", "dst_ord"})
            table.columns.push_back({QLatin1String(column), QStringLiteral("INTEGER"), nullptr});
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<StoreSchema::IndexDefinition> StoreSchema::indexDefinitions() const
{
    std::vector<IndexDefinition> result;
    for (const Table &t : m_tables) {
        if (!t.root)
            continue;
        struct Index
        {
            QString name;
            QStringList columns;
        };
        std::vector<Index> indexes;
        // Index names come from the model's names, not the store's: they
        // only have to be unique, and a store's own are compared by them.
        const QString bare = t.root->name();
        for (const EntityDescription *e : t.root->selfAndDescendants()) {
            for (const PropertyDescription *p : e->properties()) {
                if (p->entity() != e || !p->isStoredInRow())
                    continue;
                const int col = columnOf(p);
                if (p->isAttribute()) {
                    if (p->isIndexed())
                        indexes.push_back({bare + QLatin1Char('_') + p->name(), {t.columns[col]}});
                } else {
                    // Loading the inverse to-many searches by this column.
                    indexes.push_back({bare + QLatin1Char('_') + p->name(), {t.columns[col]}});
                }
            }
            int n = 0;
            for (const QStringList &paths : e->indexes()) {
                QStringList cols;
                for (const QString &path : paths) {
                    const PropertyDescription *direct = e->propertyNamed(path);
                    // A bare to-one is looked up directly because sortExpression answers it with
                    // empty, objects having no order, although its key column can well be indexed.
                    const QString expr = direct && direct->isToOne()
                        ? QLatin1String("t0.") + t.columns[columnOf(direct)]
                        : sortExpression(e, path);
                    // A path through a relationship becomes a subquery, which SQLite cannot index,
                    // so the whole compound index is given up rather than made with a column less.
                    // A mirrored path is a plain column of this table and passes.
                    if (expr.isEmpty() || expr.contains(QLatin1String("SELECT"))) {
                        cols.clear();
                        break;
                    }
                    cols.append(expr.mid(3)); // drop "t0."
                }
                // The number advances only for an index that is kept here, so an unusable one does
                // not shift a gap into the names: the first usable one is "_i0".
                if (!cols.isEmpty())
                    indexes.push_back({e->name() + QLatin1String("_i") + QString::number(n++), cols});
            }
        }
        const QString table = t.name.mid(1, t.name.size() - 2);
        // Every index costs each insert a B-tree search, so none is made that
        // another already answers: _ent only tells entities apart in a family
        // of several, and an index whose columns lead a longer one (a to-one
        // that starts a compound index) adds nothing for lookups.
        if (!t.root->subentities().isEmpty()) {
            const QString name = bare + QLatin1String("__ent");
            result.push_back({name, table, QStringLiteral("CREATE INDEX \"%1\" ON %2 (_ent)").arg(name, t.name)});
        }
        for (const Index &index : indexes) {
            // Only a strictly longer index covers another. An index on (customer) goes when
            // (customer, date) exists, but two with the same columns do not cover each other, as
            // otherwise both would vanish.
            const bool covered = std::any_of(indexes.begin(), indexes.end(), [&](const Index &other) {
                return &other != &index && other.columns.size() > index.columns.size()
                    && other.columns.mid(0, index.columns.size()) == index.columns;
            });
            if (!covered)
                result.push_back({index.name, table,
                                  QStringLiteral("CREATE INDEX \"%1\" ON %2 (%3)")
                                      .arg(index.name, t.name, index.columns.join(QLatin1String(", ")))});
        }
    }
    for (const JoinTable &j : m_joins) {
        const QString bare = j.name.mid(1, j.name.size() - 2);
        const QString name = bare + QLatin1String("_dst");
        result.push_back({name, bare, QStringLiteral("CREATE INDEX \"%1\" ON %2 (dst, src)").arg(name, j.name)});
    }
    return result;
}

QStringList StoreSchema::createStatements() const
{
    QStringList sql;
    // Tables come first because the index statements refer to them.
    for (const TableDefinition &t : tableDefinitions())
        sql.append(t.sql);
    for (const IndexDefinition &i : indexDefinitions())
        sql.append(i.sql);
    return sql;
}

// The stored form of an attribute value; fromColumn is its inverse. An invalid or null value
// becomes an invalid variant, which binds as NULL, before any conversion could turn it into 0 or
// an empty text.
QVariant StoreSchema::toColumn(AttributeType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case AttributeType::Decimal:
        return encodeDecimal(value.value<Decimal>());
    case AttributeType::Date:
        return QVariant::fromValue(qint64(value.toDateTime().toMSecsSinceEpoch()));
    case AttributeType::Boolean:
        return QVariant::fromValue(qint64(value.toBool() ? 1 : 0));
    default:
        return value;
    }
}

QVariant StoreSchema::fromColumn(AttributeType type, const QVariant &column)
{
    if (!column.isValid() || column.isNull())
        return {};
    switch (type) {
    // Text that is not a valid encoding reads as an invalid variant, just like NULL.
    case AttributeType::Decimal: {
        const auto d = decodeDecimal(column.toString());
        return d ? QVariant::fromValue(*d) : QVariant();
    }
    case AttributeType::Date:
        // Only the instant is stored, so a date comes back in UTC whatever zone it was set in.
        return QDateTime::fromMSecsSinceEpoch(column.toLongLong(), Qt::UTC);
    case AttributeType::Boolean:
        return column.toLongLong() != 0;
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return QVariant::fromValue(qint64(column.toLongLong()));
    case AttributeType::Double:
        return column.toDouble();
    case AttributeType::String:
        return column.toString();
    case AttributeType::Binary:
        return column.toByteArray();
    }
    return {};
}

// Decimal text that sorts like the numbers under BINARY collation:
//   "0" not-a-number (first, as Decimal orders it), "2" zero,
//   "3" EEE digits        positive, EEE = adjusted exponent + 500,
//   "1" eee ~digits "~"   negative, eee = 999 - EEE, digits as 9 - d,
// where the adjusted exponent is that of the first digit. A shorter digit
// run of a positive number is smaller; the "~" makes it larger for a
// negative one.
int StoreSchema::encodeDecimal(const Decimal &value, char *out)
{
    // Not-a-number and zero must leave before the digits are taken: the loop that strips trailing
    // zeros would never end on a zero mantissa.
    if (value.isNaN()) {
        out[0] = '0';
        return 1;
    }
    if (value.isZero()) {
        out[0] = '2';
        return 1;
    }
    Decimal::Mantissa m = value.mantissa();
    int exponent = value.exponent();
    // Equal numbers must give equal text, since columns are compared as text. 1 and 1.00 both end
    // as mantissa 1 with exponent 0, "35001"; 100 becomes 1 with exponent 2, "35021".
    while (m % 10 == 0) {
        m /= 10;
        ++exponent;
    }
    char digits[40];
    int n = 0;
    while (m > 0) {
        digits[n++] = char('0' + int(m % 10));
        m /= 10;
    }
    // For 12.5 the mantissa is 125 and the exponent -1, so this is -1 + 3 - 1 + 500 = 501 and the
    // text "3501125". For -12.5 it is 999 - 501 = 498 and "1498874~", which sorts before -12,
    // "149887~", because "4" is less than "~". Three digits hold the result only from 0 to 999.
    const int adjusted = exponent + n - 1 + 500;
    const bool negative = value.isNegative();
    const int e = negative ? 999 - adjusted : adjusted;
    int length = 0;
    out[length++] = negative ? '1' : '3';
    out[length++] = char('0' + e / 100);
    out[length++] = char('0' + (e / 10) % 10);
    out[length++] = char('0' + e % 10);
    for (int i = n - 1; i >= 0; --i)
        out[length++] = negative ? char('9' - (digits[i] - '0')) : digits[i];
    if (negative)
        out[length++] = '~';
    return length;
}

QString StoreSchema::encodeDecimal(const Decimal &value)
{
    char text[kMaxEncodedDecimal];
    // The buffer gets no closing zero, so the returned length has to be passed along.
    return QString::fromLatin1(text, encodeDecimal(value, text));
}

namespace {

// One decoder for the column's bytes and for texts bound by the translator.
template <typename Char>
std::optional<Decimal> decodeDecimalText(const Char *text, qsizetype size)
{
    auto at = [&](qsizetype i) { return int(text[i]); };
    if (size == 1 && at(0) == '0')
        return Decimal::notANumber();
    if (size == 1 && at(0) == '2')
        return Decimal();
    // One, the exchange rate of nearly every line item: a report reads it
    // once a row.
    if (size == 5 && at(0) == '3' && at(1) == '5' && at(2) == '0' && at(3) == '0' && at(4) == '1') {
        static const Decimal kOne = Decimal::fromParts(1, 0, false);
        return kOne;
    }
    if (size < 5 || (at(0) != '1' && at(0) != '3'))
        return std::nullopt;
    const bool negative = at(0) == '1';
    int e = 0;
    for (qsizetype i = 1; i <= 3; ++i) {
        const int d = at(i) - '0';
        if (d < 0 || d > 9)
            return std::nullopt;
        e = e * 10 + d;
    }
    qsizetype first = 4, end = size;
    // Undoes the negative form: the "~" is required and dropped, and the exponent is mirrored
    // back, 498 to 501. For text such as "1498~" no digits remain, which the count test below
    // refuses.
    if (negative) {
        if (at(end - 1) != '~')
            return std::nullopt;
        --end;
        e = 999 - e;
    }
    const qsizetype count = end - first;
    // The limit on digits comes before the loop that builds the mantissa, so a long run of digits
    // in a damaged column cannot overflow it.
    if (count <= 0 || count > Decimal::kMaxDigits)
        return std::nullopt;
    Decimal::Mantissa m = 0;
    QString plain; // the digits as written, for the rare case below
    for (qsizetype i = first; i < end; ++i) {
        int d = at(i) - '0';
        if (d < 0 || d > 9)
            return std::nullopt;
        if (negative)
            d = 9 - d;
        m = m * 10 + Decimal::Mantissa(d);
    }
    // The stored exponent belongs to the first digit, while fromParts wants that of the last.
    // "3501125" has 501 and three digits: 501 - 500 - 2 = -1, and 125 with exponent -1 is 12.5.
    const int exponent = e - 500 - int(count - 1);
    // The encoder strips trailing zeros without regard to the range, so 10 with exponent
    // kMaxExponent was written as the digit 1 with an exponent one higher. Going through text lets
    // Decimal's own parser place the zeros again.
    if (exponent > Decimal::kMaxExponent) {
        // Normalised values keep trailing zeros only at the top of the range.
        for (qsizetype i = first; i < end; ++i)
            plain.append(QChar(char16_t(u'0' + (negative ? 9 - (at(i) - '0') : at(i) - '0'))));
        return Decimal::fromString((negative ? QStringLiteral("-") : QString()) + plain + QLatin1Char('e')
                                   + QString::number(exponent));
    }
    if (exponent < Decimal::kMinExponent)
        return std::nullopt;
    return Decimal::fromParts(m, exponent, negative);
}

} // namespace

// Accepts only the encoded form. Ordinary number text such as "12.50" gives nullopt, as its second
// to fourth characters are not all digits.
std::optional<Decimal> StoreSchema::decodeDecimal(QStringView text)
{
    return decodeDecimalText(text.utf16(), text.size());
}

std::optional<Decimal> StoreSchema::decodeDecimal(QLatin1StringView text)
{
    return decodeDecimalText(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

// Describes an attribute's column under any expression that reads it: a row's own column, a mirror
// or one inside a subquery. Decimals and dates get a bind that turns a constant into the stored
// form, or gives nullopt for a constant of another kind; the other types leave bind empty.
SqlColumn StoreSchema::attributeColumn(const PropertyDescription *p, const QString &expression) const
{
    SqlColumn c;
    c.expression = expression;
    c.type = columnType(p->attributeType());
    if (p->attributeType() == AttributeType::Decimal) {
        c.bind = [](const QVariant &v) -> std::optional<QVariant> {
            if (predicates::valueKind(v) != predicates::ValueKind::Number)
                return std::nullopt;
            const auto d = predicates::exactDecimal(v);
            if (!d)
                return std::nullopt;
            return QVariant(encodeDecimal(*d));
        };
    } else if (p->attributeType() == AttributeType::Date) {
        c.bind = [](const QVariant &v) -> std::optional<QVariant> {
            if (predicates::valueKind(v) != predicates::ValueKind::Date)
                return std::nullopt;
            const QDateTime dt = v.toDateTime();
            // Stored dates have millisecond precision; so do QDateTimes.
            return QVariant::fromValue(qint64(dt.toMSecsSinceEpoch()));
        };
    }
    return c;
}

std::optional<SqlColumn> StoreSchema::resolveKeyPath(const EntityDescription *entity, const QString &keyPath) const
{
    // Numbers the aliases x1, x2 and so on across the whole path, so nested subqueries never reuse
    // a name. An empty path means the object itself, compared by its row key.
    int counter = 0;
    if (keyPath.isEmpty()) {
        SqlColumn c;
        c.expression = QStringLiteral("t0._pk");
        c.type = SqlColumnType::Other;
        c.bind = bindObject;
        return c;
    }
    return resolveParts(entity, QStringLiteral("t0"), keyPath.split(QLatin1Char('.')), 0, counter, false);
}

// Resolves the path from parts[at] on, against the row called alias, and calls itself for each
// relationship it crosses. It gives nullopt for whatever SQL cannot express here: an unknown name,
// a transient attribute, a path going on after an attribute, or a second to-many.
std::optional<SqlColumn> StoreSchema::resolveParts(const EntityDescription *entity, const QString &alias,
                                                   const QStringList &parts, int at, int &counter,
                                                   bool toManySeen) const
{
    // The counter grows with each alias, so this ends a path that would continue inside a ninth
    // one and keeps the nesting of subqueries bounded.
    if (counter > 8)
        return std::nullopt;
    const PropertyDescription *p = entity->propertyNamed(parts[at]);
    if (!p)
        return std::nullopt;
    const bool last = at == parts.size() - 1;
    const Table &t = table(entity);
    if (p->isAttribute()) {
        if (!last || p->isTransient())
            return std::nullopt;
        return attributeColumn(p, alias + QLatin1Char('.') + t.columns[columnOf(p)]);
    }
    const EntityDescription *dest = p->destinationEntity();
    const Table &dt = table(dest);
    if (p->isToOne()) {
        const QString fk = alias + QLatin1Char('.') + t.columns[columnOf(p)];
        if (last) {
            SqlColumn c;
            c.expression = fk;
            c.type = SqlColumnType::Other;
            c.bind = bindObject;
            return c;
        }
        // With one step left and that attribute mirrored, the value is read from this row, as
        // t0."customer__name", and no subquery is needed. This also makes the path usable in an
        // index.
        if (at + 2 == parts.size()) {
            const int mirror = mirrorColumnOf(p, parts[at + 1]);
            if (mirror >= 0)
                return attributeColumn(dest->propertyNamed(parts[at + 1]), alias + QLatin1Char('.') + t.columns[mirror]);
        }
        const QString x = QStringLiteral("x%1").arg(++counter);
        auto inner = resolveParts(dest, x, parts, at + 1, counter, toManySeen);
        // A to-many behind a to-one is refused because its condition would name the alias x, which
        // exists only inside the subquery built here.
        if (!inner || inner->isToMany())
            return std::nullopt;
        // An unmirrored "customer.name" becomes (SELECT x1."name" FROM "Customer" x1 WHERE x1._pk
        // = t0."customer"). A null reference finds no row, and the subquery then yields NULL. Type
        // and bind stay those of the attribute at the end.
        inner->expression = QStringLiteral("(SELECT %1 FROM %2 %3 WHERE %3._pk = %4)").arg(inner->expression, dt.name, x, fk);
        return inner;
    }
    // To-many: one level, as an EXISTS subquery of the translator.
    if (toManySeen)
        return std::nullopt;
    const QString x = QStringLiteral("x%1").arg(++counter);
    QString from;
    QString where;
    // For "tags" owned by Note this gives FROM "_join_Note_tags" j1 JOIN "Tag" x1 ON x1._pk =
    // j1.dst, with the condition j1.src = t0._pk. Seen from the other side, src and dst change
    // places.
    if (p->isManyToMany()) {
        bool source = false;
        const JoinTable *j = joinTable(p, &source);
        const QString jx = QStringLiteral("j%1").arg(counter);
        from = QStringLiteral("%1 %2 JOIN %3 %4 ON %4._pk = %2.%5")
                   .arg(j->name, jx, dt.name, x, source ? QStringLiteral("dst") : QStringLiteral("src"));
        where = QStringLiteral("%1.%2 = %3._pk").arg(jx, source ? QStringLiteral("src") : QStringLiteral("dst"), alias);
    } else {
        // In a one-to-many the members hold the reference, so they are the rows whose inverse
        // column contains this row's key.
        const PropertyDescription *inv = p->inverseRelationship();
        from = dt.name + QLatin1Char(' ') + x;
        where = QStringLiteral("%1.%2 = %3._pk").arg(x, dt.columns[columnOf(inv)], alias);
        // Members of another subentity never point here, so no _ent test.
    }
    SqlColumn c;
    if (last) {
        c.expression = x + QLatin1String("._pk");
        c.type = SqlColumnType::Other;
        c.bind = bindObject;
    } else {
        // The rest of the path is resolved against the member's alias, with toManySeen set so that
        // another to-many is refused. Its expression, type and bind are kept, while the source and
        // condition are returned separately for the caller's subquery.
        auto inner = resolveParts(dest, x, parts, at + 1, counter, true);
        if (!inner || inner->isToMany())
            return std::nullopt;
        c = *inner;
    }
    c.toManyFrom = from;
    c.toManyWhere = where;
    return c;
}

// The expression that sorts by a key path, or empty when there is none: an unresolvable path, a
// to-many, which has no single value, or the object itself. indexDefinitions uses it too, so
// indexed and sorted columns are the same text.
QString StoreSchema::sortExpression(const EntityDescription *entity, const QString &keyPath) const
{
    const auto c = resolveKeyPath(entity, keyPath);
    if (!c || c->isToMany() || keyPath.isEmpty())
        return {};
    const PropertyDescription *first = entity->propertyNamed(keyPath.section(QLatin1Char('.'), 0, 0));
    if (first && first->isToOne() && !keyPath.contains(QLatin1Char('.')))
        return {}; // objects have no order
    // Texts sort by code points in memory; BINARY collation of UTF-8 agrees.
    return c->expression;
}

} // namespace mirvo
