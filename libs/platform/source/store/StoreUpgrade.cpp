/*
 * Brings a SQLite store written under an earlier model up to the current one, on a copy that takes
 * the store's name only once it is whole. Planning starts from the description kept in the
 * metadata, or rebuilds one from the file's columns and the stored hashes when there is none.
 * UpgradePlanner lays the current model over it, keeping old tables, columns and codes, and turns
 * the difference into SQL; its plan() must come before its statements(). run() applies that SQL to
 * the copy, checks it, keeps the original as a backup and renames the copy into place.
 */
#include "store/StoreUpgrade.h"

#include "archive/PropertyList.h"
#include "store/ObjectModel.h"
#include "store/ObjectValues.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"
#include "store/StoreSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace mirvo {

namespace {

// An SQL identifier in double quotes, with quotes inside it doubled: a"b becomes "a""b". The name
// is copied first because replace() changes the string it is called on.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Path, entity and key go into the info only when they are given, so a reader of the error can
// take a present key as meaningful.
Error upgradeError(int code, const QString &text, const QString &reason, const QString &path,
                   const QString &entity = {}, const QString &key = {})
{
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey), text);
    if (!reason.isEmpty())
        info.insert(QLatin1String(kLocalizedFailureReasonErrorKey), reason);
    if (!path.isEmpty())
        info.insert(QLatin1String(kStoreErrorPathKey), path);
    if (!entity.isEmpty())
        info.insert(QLatin1String(kStoreErrorEntityKey), entity);
    if (!key.isEmpty())
        info.insert(QLatin1String(kStoreErrorKeyKey), key);
    return Error(kStoreErrorDomain, code, info);
}

// A difference an upgrade in place cannot make.
Error refused(const QString &path, const QString &entity, const QString &key, const QString &what)
{
    // With a key the message names “Entity.key”; without one the whole entity is at fault and
    // stands alone.
    const QString name = key.isEmpty() ? entity : entity + QLatin1Char('.') + key;
    return upgradeError(StoreIncompatibleVersionHash,
                        QStringLiteral("The document store cannot be upgraded in place: “%1” %2. "
                                       "This document needs the migration of older documents.")
                            .arg(name, what),
                        QString(), path, entity, key);
}

// For a file that contradicts itself or can be read in more than one way: rebuildDescription gives
// up with this rather than choose a reading.
Error unreadableLayout(const QString &path, const QString &entity, const QString &why)
{
    return upgradeError(StoreFileNotAMirvoStore,
                        QStringLiteral("The layout of the document store cannot be read (“%1”).").arg(entity), why, path,
                        entity);
}

// The attribute types whose columns are declared so: what a column of
// unknown meaning may have held.
QList<AttributeType> typesDeclaredAs(const QString &declared)
{
    // By the value mapping in StoreSchema.h an INTEGER column has five candidates (three integer
    // widths, boolean, date) and a TEXT column two (string, decimal). A declared type that matches
    // none gives an empty list, which the caller treats as a column it cannot explain.
    QList<AttributeType> types;
    for (AttributeType t : {AttributeType::Integer16, AttributeType::Integer32, AttributeType::Integer64,
                            AttributeType::Boolean, AttributeType::Date, AttributeType::Double, AttributeType::String,
                            AttributeType::Decimal, AttributeType::Binary}) {
        if (declared == QLatin1String(StoreSchema::declaredType(t)))
            types.append(t);
    }
    return types;
}

// A value as an SQL literal, for a column's DEFAULT.
QString literal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits are enough to read back exactly the same double; 0.1 is
        // written as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        // SQLite's blob literal: the bytes 01 ff become X'01ff'.
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    }
}

// First column of the first row. Zero is also what a failed query answers, so callers have to look
// at `ok` before they trust the number.
qint64 singleValue(SqliteConnection &c, const QString &sql, bool *ok)
{
    sqlite3_stmt *s = nullptr;
    *ok = sqlite3_prepare_v2(c.handle(), sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK
        && sqlite3_step(s) == SQLITE_ROW;
    const qint64 value = *ok ? sqlite3_column_int64(s, 0) : 0;
    // A failed prepare leaves the statement null, and finalizing null does nothing, so one call
    // serves both outcomes.
    sqlite3_finalize(s);
    return value;
}

} // namespace

// --- the file's own schema --------------------------------------------------------

std::optional<PhysicalSchema> PhysicalSchema::read(SqliteConnection &c, Error *error)
{
    // Works in two passes: sqlite_master gives the names of tables and the text of indexes, then
    // table_info gives the columns of each table. The names are collected first so the first
    // statement is finished before `s` is used again.
    PhysicalSchema schema;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(c.handle(), "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &s, nullptr) != SQLITE_OK) {
        setError(error, c.lastError(QStringLiteral("read schema")));
        return std::nullopt;
    }
    QStringList tables;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
        const QString table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2)));
        // SQLite's own objects are not part of the model, and _metadata is written separately by
        // run(). Testing the table's name as well leaves out indexes on _metadata.
        if (name.startsWith(QLatin1String("sqlite_")) || table == QLatin1String("_metadata"))
            continue;
        if (type == QLatin1String("table"))
            tables.append(name);
        else if (type == QLatin1String("index") && sqlite3_column_type(s, 3) != SQLITE_NULL) {
            // The text is kept as it stands in the file because UpgradePlanner::statements
            // compares it literally with the text the model would create. Indexes without text are
            // made by SQLite for constraints and cannot be dropped by a statement.
            schema.indexSql.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 3))));
            schema.indexTable.insert(name, table);
        }
    }
    sqlite3_finalize(s);
    for (const QString &table : std::as_const(tables)) {
        QList<Column> columns;
        const QByteArray sql = "PRAGMA table_info(" + quoted(table).toUtf8() + ")";
        if (sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            setError(error, c.lastError(QStringLiteral("read schema")));
            return std::nullopt;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Columns 1 and 2 of table_info are the name and the declared type. The type is put in
            // upper case so that "integer" and "INTEGER" count as the same when typesDeclaredAs
            // looks it up.
            columns.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))),
                            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 2))).toUpper()});
        }
        sqlite3_finalize(s);
        schema.tables.insert(table, columns);
    }
    return schema;
}

// False also for a table the file does not have, so callers need not ask for the table first.
bool PhysicalSchema::hasColumn(const QString &table, const QString &column) const
{
    const auto it = tables.constFind(table);
    if (it == tables.constEnd())
        return false;
    return std::any_of(it->begin(), it->end(), [&](const Column &c) { return c.name == column; });
}

// --- stores written before they kept their description ---------------------------

std::optional<StoreDescription> StoreUpgrade::rebuildDescription(SqliteConnection &c, const QVariantMap &metadata,
                                                                 const ObjectModel &model, Error *error)
{
    // Reads the file backwards into a description. The current model supplies the candidates, the
    // columns decide which of them the store had, and columns left over are tried as dropped
    // attributes until the version hashes agree with the stored ones. Entity codes are then worked
    // out from the rows. Whatever stays undecided ends in an error.
    const QString path = c.path();
    // The hashes are the only record of which entities the store had and what each looked like, so
    // without them there is nothing to check a reading against.
    const QVariantMap hashes = metadata.value(QLatin1String(kStoreEntityVersionHashesKey)).toMap();
    if (hashes.isEmpty()) {
        setError(error, upgradeError(StoreFileNotAMirvoStore, QStringLiteral("The document store does not say what it holds."),
                                     QString(), path));
        return std::nullopt;
    }
    const auto physical = PhysicalSchema::read(c, error);
    if (!physical)
        return std::nullopt;
    // The current model laid out as a new store would be. Its description is the template from
    // which entities, attributes and relationships are copied below.
    const StoreSchema fresh(model);
    const StoreDescription current = StoreDescription::describe(fresh);

    // A column of the file no property of the current model accounts for:
    // an attribute the model dropped since, of a type the declared type narrows.
    struct Unknown
    {
        // The root entity's name, which is also the table's name here.
        QString family;
        QString column;
        QList<AttributeType> types;
        // The entities of the family the store has; the column may have been declared by any one
        // of them.
        QStringList owners;
    };
    std::vector<Unknown> unknowns;

    StoreDescription d;
    for (const auto &rootEntity : model.entities()) {
        const EntityDescription *root = rootEntity.get();
        // An entity without a stored hash was not in the store, so it stays out of the description
        // and the planner later treats it as new. Subentities are reached through their root,
        // whose table they share.
        if (root->superentity() || !hashes.contains(root->name()))
            continue;
        const QString table = root->name();
        if (!physical->tables.contains(table)) {
            setError(error, unreadableLayout(path, root->name(), QStringLiteral("its table is missing")));
            return std::nullopt;
        }
        // `claimed` collects the column names that are explained, system and companion columns
        // included. `used` holds just the names taken by properties and decides when a later
        // property needs a prefix.
        QSet<QString> claimed = {QStringLiteral("_pk"), QStringLiteral("_ent"), QStringLiteral("_ver")};
        QSet<QString> used;
        QStringList members;
        for (const EntityDescription *member : root->selfAndDescendants()) {
            if (!hashes.contains(member->name()))
                continue;
            if (member->superentity() && !hashes.contains(member->superentity()->name())) {
                setError(error, unreadableLayout(path, member->name(), QStringLiteral("its parent is missing")));
                return std::nullopt;
            }
            members.append(member->name());
            const StoredEntity &declared = *current.entity(member->name());
            StoredEntity e = declared;
            e.table = table;
            // Zero stands for a code not yet known; the last loop of this method looks for it.
            e.code = 0;
            e.attributes.clear();
            e.relationships.clear();
            for (const PropertyDescription *p : member->properties()) {
                // Inherited properties are handled at the entity that declares them, and to-manys
                // have no column of their own in the row; they are added further down.
                if (p->entity() != member || !p->isStoredInRow())
                    continue;
                // Two entities of a family may declare the same property. If Income and Expense
                // both have "rate", the first one met gets the column "rate" and the second
                // "Expense_rate".
                const QString name = used.contains(p->name()) ? member->name() + QLatin1Char('_') + p->name() : p->name();
                // Without a column the property is newer than the store. It is left out and does
                // not count as used, so it pushes no other property to a prefixed name.
                if (!physical->hasColumn(table, name))
                    continue;
                if (p->isAttribute()) {
                    StoredAttribute a = *declared.attribute(p->name());
                    a.column = name;
                    e.attributes.push_back(a);
                } else {
                    // A to-one always comes with its entity column. A column without that partner
                    // stays unclaimed and is tried below as an attribute, which fits a property
                    // that has since turned into a relationship.
                    if (!physical->hasColumn(table, name + QLatin1String("_ent")))
                        continue;
                    StoredRelationship r = *declared.relationship(p->name());
                    r.column = name;
                    claimed.insert(name + QLatin1String("_ent"));
                    // Only keys the file really mirrors are kept. The planner finds the others by
                    // comparing with the model and has their columns filled.
                    r.mirroredKeys.clear();
                    for (const QString &k : p->mirroredKeys()) {
                        if (physical->hasColumn(table, name + QLatin1String("__") + k)) {
                            r.mirroredKeys.append(k);
                            claimed.insert(name + QLatin1String("__") + k);
                        }
                    }
                    // Claimed without asking whether it is there: `claimed` is only consulted for
                    // columns the file has, so an extra name does no harm.
                    claimed.insert(name + QLatin1String("_ord"));
                    e.relationships.push_back(r);
                }
                used.insert(name);
                claimed.insert(name);
            }
            d.entities.push_back(std::move(e));
        }
        for (const PhysicalSchema::Column &column : physical->tables.value(table)) {
            if (claimed.contains(column.name))
                continue;
            // A leftover column can be explained only as a dropped attribute. One that has an
            // "_ent" partner, or is one, comes from a to-one the model no longer has, and the
            // columns do not say where it led, so the file is refused.
            const QList<AttributeType> types = typesDeclaredAs(column.type);
            if (types.isEmpty() || physical->hasColumn(table, column.name + QLatin1String("_ent"))
                || column.name.endsWith(QLatin1String("_ent"))) {
                setError(error, unreadableLayout(path, root->name(),
                                                 QStringLiteral("the column “%1” belongs to nothing it knows").arg(column.name)));
                return std::nullopt;
            }
            unknowns.push_back({root->name(), column.name, types, members});
        }
    }
    // The list of entities is final from here on. The code below keeps pointers into it, which
    // adding or moving an entity would break.
    std::sort(d.entities.begin(), d.entities.end(), [](const auto &a, const auto &b) { return a.name < b.name; });

    // To-manys live in their inverse's column or a join table.
    const StoreLayout freshLayout = fresh.layout();
    for (StoredEntity &e : d.entities) {
        for (const StoredRelationship &r : current.entity(e.name)->relationships) {
            if (!r.toMany)
                continue;
            // A destination the store does not have means the relationship came with it and is new
            // as well.
            const StoredEntity *destination = d.entity(r.destination);
            if (!destination)
                continue;
            const StoredRelationship *inverse = destination->relationship(r.inverse);
            const StoredEntity *destinationModel = current.entity(r.destination);
            const StoredRelationship *inverseModel = destinationModel ? destinationModel->relationship(r.inverse) : nullptr;
            bool present = false;
            StoredRelationship copy = r;
            if (inverseModel && inverseModel->toMany) {
                // Just one side of a many-to-many owns the join table, so one of these two names
                // may be empty. The table is looked for under the name the current model gives it,
                // and only the owning side records that name; the other side's stays empty.
                const QString mine = freshLayout.joinTables.value(StoreLayout::key(e.name, r.name));
                const QString theirs = freshLayout.joinTables.value(StoreLayout::key(r.destination, r.inverse));
                present = physical->tables.contains(mine.isEmpty() ? theirs : mine);
                copy.joinTable = mine;
            } else {
                // An inherited inverse lives on the destination's ancestors.
                if (!inverse) {
                    for (const StoredRelationship *candidate : d.allRelationships(r.destination)) {
                        if (candidate->name == r.inverse)
                            inverse = candidate;
                    }
                }
                // A one-to-many is there when its inverse to-one is, and an ordered one also needs
                // the position column: with an inverse stored in "entry", the table must have
                // "entry_ord". Otherwise the relationship, or its order, is newer than the store.
                present = inverse && !inverse->toMany
                    && (!r.ordered || physical->hasColumn(destination->table, inverse->column + QLatin1String("_ord")));
            }
            if (present)
                e.relationships.push_back(copy);
        }
        std::sort(e.relationships.begin(), e.relationships.end(),
                  [](const auto &a, const auto &b) { return a.name < b.name; });
    }

    // The stored hashes say what each entity was: the columns nothing
    // explains are tried with every type and owner they can have.
    auto familyMatches = [&](const QStringList &members) {
        // A family is judged as a whole, because an unexplained column may belong to any of its
        // members and one wrong owner spoils that entity's hash.
        for (const QString &name : members) {
            if (d.versionHash(name) != hashes.value(name).toByteArray())
                return false;
        }
        return true;
    };
    // Grouped by table, which equals the root's name at this point; that is why `u.family` can be
    // compared with the key.
    QHash<QString, QStringList> membersOf;
    for (const StoredEntity &e : d.entities)
        membersOf[e.table].append(e.name);
    for (auto it = membersOf.cbegin(); it != membersOf.cend(); ++it) {
        std::vector<const Unknown *> mine;
        for (const Unknown &u : unknowns) {
            if (u.family == it.key())
                mine.push_back(&u);
        }
        // Each unknown column multiplies the readings by its types times its owners. In a family
        // of three an INTEGER column has 5 × 3 = 15, so four of them give 50625 and are tried,
        // while five give 759375 and are refused. Capping the product at every step keeps it from
        // overflowing.
        qint64 combinations = 1;
        for (const Unknown *u : mine)
            combinations = std::min<qint64>(combinations * u->types.size() * u->owners.size(), 1 << 20);
        if (combinations >= (1 << 16)) {
            setError(error, unreadableLayout(path, it.key(), QStringLiteral("too many columns it does not know")));
            return std::nullopt;
        }
        // With no unknown columns there is exactly one combination, which adds nothing. The loop
        // still runs once, so the family's hashes are checked in that case too.
        bool found = false;
        for (qint64 n = 0; n < combinations && !found; ++n) {
            // `n` is read as a number with one digit per column. With 15 choices for the first
            // column (5 types, 3 owners) and 6 for the second (2 types, 3 owners), n = 37 gives
            // pick 7, meaning type 2 and owner 1, and leaves rest 2, which is type 0 and owner 1
            // for the second.
            qint64 rest = n;
            std::vector<std::pair<StoredEntity *, StoredAttribute>> added;
            for (const Unknown *u : mine) {
                const qint64 choices = u->types.size() * u->owners.size();
                const qint64 pick = rest % choices;
                rest /= choices;
                StoredAttribute a;
                // Nothing but the column is left of a dropped attribute, so it is taken to have
                // been named like it. Fields other than name, column and type keep the defaults of
                // StoredAttribute.
                a.name = u->column;
                a.column = u->column;
                a.type = u->types[pick % u->types.size()];
                auto *owner = d.entity(u->owners[pick / u->types.size()]);
                owner->attributes.push_back(a);
                added.push_back({owner, a});
            }
            found = familyMatches(it.value());
            if (!found) {
                // A reading that failed is taken back completely, so the next one starts from the
                // same description.
                for (auto &[owner, a] : added) {
                    owner->attributes.erase(std::find(owner->attributes.begin(), owner->attributes.end(), a));
                }
            }
        }
        // Better no upgrade than one built on a guess: a description that does not reproduce the
        // hashes is never used.
        if (!found) {
            setError(error, unreadableLayout(path, it.key(), QStringLiteral("no reading of its columns gives its stored hash")));
            return std::nullopt;
        }
    }
    for (StoredEntity &e : d.entities)
        std::sort(e.attributes.begin(), e.attributes.end(), [](const auto &a, const auto &b) { return a.name < b.name; });

    // Entity codes: the ones in the rows are what they are; the rest take
    // the code the model's order gives when it is free. A family of one
    // entity says its code outright; a family of several is read last,
    // against the codes the others took.
    QHash<QString, qint64> order; // the model's entities the store has, in the model's order
    // Positions count from one over the entities the store has. If the model lists A, B and C and
    // B is new, A gets 1 and C gets 2.
    for (const auto &ep : model.entities()) {
        if (d.entity(ep->name()))
            order.insert(ep->name(), order.size() + 1);
    }
    QStringList families = membersOf.keys();
    std::stable_sort(families.begin(), families.end(),
                     [&](const QString &a, const QString &b) { return membersOf[a].size() == 1 && membersOf[b].size() > 1; });
    QSet<qint64> taken;
    for (const QString &table : std::as_const(families)) {
        // The codes that occur in this table's rows. An empty table says nothing, and its entities
        // get their codes in the last loop.
        QSet<qint64> found;
        sqlite3_stmt *s = nullptr;
        const QByteArray sql = "SELECT DISTINCT _ent FROM " + quoted(table).toUtf8();
        if (sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            setError(error, c.lastError(QStringLiteral("read entity codes")));
            return std::nullopt;
        }
        while (sqlite3_step(s) == SQLITE_ROW)
            found.insert(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        QStringList members = membersOf[table];
        // The run of codes follows the model's order, so a member's index here is its distance
        // from the start of the run.
        std::sort(members.begin(), members.end(), [&](const QString &a, const QString &b) { return order[a] < order[b]; });
        QHash<QString, qint64> codes;
        if (members.size() == 1) {
            if (found.size() > 1) {
                setError(error, unreadableLayout(path, table, QStringLiteral("its rows are of several entities")));
                return std::nullopt;
            }
            if (found.size() == 1)
                codes.insert(members.first(), *found.begin());
        } else if (!found.isEmpty()) {
            // A family's members were numbered in one run, in the model's
            // order. The run must offer a concrete member for every code in
            // the rows, take no other family's code, and give each code a
            // member that has every column its rows fill.
            QHash<qint64, QSet<QString>> filled; // code -> columns of subentities its rows fill
            // To-manys are left out below because they have no column in the row that could be
            // filled.
            QHash<QString, QSet<QString>> columnsOf; // member -> the columns of its own and inherited properties
            QSet<QString> subentityColumns;
            for (const QString &m : std::as_const(members)) {
                for (const StoredAttribute *a : d.allAttributes(m))
                    columnsOf[m].insert(a->column);
                for (const StoredRelationship *r : d.allRelationships(m)) {
                    if (!r->toMany)
                        columnsOf[m].insert(r->column);
                }
            }
            // Columns the first member has are of no use for telling the members apart; only the
            // ones further down can show which entity a row belongs to.
            const QSet<QString> rootColumns = columnsOf.value(members.first());
            for (const QString &m : std::as_const(members))
                subentityColumns.unite(columnsOf.value(m) - rootColumns);
            // One question for each code and column: does some row of that code hold a value
            // there? EXISTS stops at the first such row.
            for (qint64 code : std::as_const(found)) {
                for (const QString &column : std::as_const(subentityColumns)) {
                    bool ok = false;
                    const bool used = singleValue(c, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE _ent = %2 AND %3 IS NOT NULL)")
                                                         .arg(quoted(table)).arg(code).arg(quoted(column)),
                                                  &ok);
                    if (ok && used)
                        filled[code].insert(column);
                }
            }
            QList<qint64> starts;
            // Take three members, the first abstract, and rows with codes 4 and 5. Start 2 puts 5
            // at index 3, outside the run; start 4 puts 4 on the abstract member; start 3 puts
            // them at 1 and 2 and fits. With code 5 alone, starts 3 and 4 both fit unless a filled
            // column rules one out.
            for (qint64 start = 1; start <= 1000; ++start) {
                bool fits = true;
                for (qsizetype i = 0; fits && i < members.size(); ++i)
                    fits = !taken.contains(start + i);
                for (auto it = found.cbegin(); fits && it != found.cend(); ++it) {
                    const qint64 index = *it - start;
                    fits = index >= 0 && index < members.size() && !d.entity(members[index])->abstract
                        && columnsOf.value(members[index]).contains(filled.value(*it));
                }
                if (fits)
                    starts.append(start);
            }
            // No start means the rows contradict the model, and more than one means they do not
            // decide. A wrong choice would turn objects into another entity, so both end here.
            if (starts.size() != 1) {
                setError(error, unreadableLayout(path, table, QStringLiteral("its entity codes are ambiguous")));
                return std::nullopt;
            }
            for (qsizetype i = 0; i < members.size(); ++i)
                codes.insert(members[i], starts.first() + i);
        }
        // A run was already tested against `taken`, so only a family of one entity can fail here,
        // when its rows carry the code of a family read earlier.
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            if (taken.contains(it.value())) {
                setError(error, unreadableLayout(path, it.key(), QStringLiteral("its entity code is another's")));
                return std::nullopt;
            }
            taken.insert(it.value());
            d.entity(it.key())->code = it.value();
        }
    }
    // The entities left have no rows in their table, so any free code agrees with the file. Codes
    // are never given back, which lets `next` move forward only.
    qint64 next = 1;
    for (const auto &ep : model.entities()) {
        StoredEntity *e = d.entity(ep->name());
        if (!e || e->code > 0)
            continue;
        qint64 code = order[e->name];
        // If position 2 is taken and 1 and 3 are free, the entity gets 1, the lowest free code.
        if (taken.contains(code)) {
            while (taken.contains(next))
                ++next;
            code = next;
        }
        taken.insert(code);
        e->code = code;
    }
    // Computed last because it is derived from the description's text, which has to be complete by
    // now.
    d.versionIdentifier = StoreDescription::identifierFor(model.versionName(), d.logicalText());
    return d;
}

// --- deciding ---------------------------------------------------------------------

namespace {

// Compares what a store holds with the model, and names what the current
// model lays out anew so that no name of the file is taken twice.
class UpgradePlanner
{
public:
    UpgradePlanner(const StoreDescription &stored, const PhysicalSchema &physical, const ObjectModel &model,
                   const QString &path)
        : m_stored(stored), m_physical(physical), m_model(model), m_path(path), m_fresh(model)
    {
    }

    // Also collects m_newMirrors, which statements() reads; without this call first, newly
    // mirrored columns would be added but not filled.
    std::optional<StoreDescription> plan(Error *error);
    // The statements, and the tables they write into (rows or indexes).
    QStringList statements(const StoreDescription &upgraded, QStringList *writtenTables) const;

private:
    // The wanted name, or the first free one of "name_2", "name_3" and so on. The caller has to
    // add the answer to `taken` itself, or the next call may give it out again.
    QString freshName(const QString &wanted, const QSet<QString> &taken) const
    {
        QString name = wanted;
        for (int n = 2; taken.contains(name); ++n)
            name = wanted + QLatin1Char('_') + QString::number(n);
        return name;
    }
    // Follows the parents as the store recorded them, not as the model has them now. Null when the
    // entity or one of its ancestors is not described. The limit of 64 steps ends the walk even if
    // the recorded parents form a ring.
    const StoredEntity *storedRoot(const QString &entity) const
    {
        const StoredEntity *e = m_stored.entity(entity);
        for (int depth = 0; e && !e->parent.isEmpty() && depth < 64; ++depth)
            e = m_stored.entity(e->parent);
        return e;
    }

    // These are references, so the description, schema, model and path given to the constructor
    // must outlive the planner.
    const StoreDescription &m_stored;
    const PhysicalSchema &m_physical;
    const ObjectModel &m_model;
    const QString &m_path;
    const StoreSchema m_fresh;
    // Kept by name, because statements() looks the parts up again in the description it is given.
    struct NewMirror
    {
        QString entity;
        QString relationship;
        QString key;
    };
    std::vector<NewMirror> m_newMirrors; // columns to fill from the rows they point at
};

// Begins with the current model as a new store would describe it and then replaces codes, tables
// and columns by those the store already has. What the store lacks gets a name and code unused in
// the file. Differences that would need stored values to be converted or moved are refused.
std::optional<StoreDescription> UpgradePlanner::plan(Error *error)
{
    StoreDescription upgraded = StoreDescription::describe(m_fresh);
    const StoreLayout &freshLayout = m_fresh.layout();

    // Retired codes count as used. Rows of a dropped entity stay in the file with their code, and
    // a new entity given the same code would take them for its own.
    QSet<qint64> codes(m_stored.retiredCodes.begin(), m_stored.retiredCodes.end());
    for (const StoredEntity &e : m_stored.entities)
        codes.insert(e.code);
    QSet<QString> tables;
    for (auto it = m_physical.tables.cbegin(); it != m_physical.tables.cend(); ++it)
        tables.insert(it.key());
    // Includes columns the model no longer knows, so a new property never lands on the leftover
    // values of a dropped one.
    QHash<QString, QSet<QString>> columns; // table -> every column it has or is given
    for (auto it = m_physical.tables.cbegin(); it != m_physical.tables.cend(); ++it) {
        for (const PhysicalSchema::Column &c : it.value())
            columns[it.key()].insert(c.name);
    }
    // One above the highest code, leaving gaps alone: after 1, 2 and 5 comes 6. Recording it at
    // once makes the following call answer 7.
    auto nextCode = [&]() {
        qint64 code = 1;
        for (qint64 c : std::as_const(codes))
            code = std::max(code, c + 1);
        codes.insert(code);
        return code;
    };

    // Tables and codes, in the model's order so that new codes follow it.
    QHash<QString, QString> tableOf; // root entity -> table
    for (const auto &ep : m_model.entities()) {
        StoredEntity *e = upgraded.entity(ep->name());
        const StoredEntity *old = m_stored.entity(e->name);
        if (old) {
            // Rows live in the table of their family with the columns of their ancestors. Another
            // parent could mean another table, and nothing here moves rows.
            if (old->parent != e->parent)
                return setError(error, refused(m_path, e->name, {}, QStringLiteral("has another parent entity"))), std::nullopt;
            e->code = old->code;
        } else {
            e->code = nextCode();
        }
        const QString root = ep->rootEntity()->name();
        if (!tableOf.contains(root)) {
            const StoredEntity *oldRoot = m_stored.entity(root);
            // A root the store knows keeps its table. A new one avoids all tables of the file,
            // dropped ones included: if "Tag" was dropped earlier and its table remains, a new Tag
            // is stored in "Tag_2".
            QString table = oldRoot ? oldRoot->table : freshName(freshLayout.tables.value(root), tables);
            tables.insert(table);
            tableOf.insert(root, table);
        }
        e->table = tableOf.value(root);
    }

    // Properties: kept where they were, new ones in new columns.
    for (const auto &ep : m_model.entities()) {
        // A second pass, because checking where a relationship leads needs the table of every
        // root, and those are complete only after the first.
        StoredEntity *e = upgraded.entity(ep->name());
        const StoredEntity *old = m_stored.entity(e->name);
        QSet<QString> &taken = columns[e->table];
        for (StoredAttribute &a : e->attributes) {
            const StoredAttribute *was = old ? old->attribute(a.name) : nullptr;
            if (was) {
                // The column's values are encoded for the old type, and no statement made here
                // converts them.
                if (was->type != a.type)
                    return setError(error, refused(m_path, e->name, a.name, QStringLiteral("changed its type"))), std::nullopt;
                // The old column wins even if a new store would name it differently; the default
                // and the other settings come from the current model.
                a.column = was->column;
                continue;
            }
            if (old && old->relationship(a.name))
                return setError(error, refused(m_path, e->name, a.name, QStringLiteral("changed from a relationship to an attribute"))),
                       std::nullopt;
            // Existing rows would be left without a value. An entity new to the store has no rows,
            // so there a required attribute is fine.
            if (old && !a.optional && !a.defaultValue.isValid())
                return setError(error, refused(m_path, e->name, a.name, QStringLiteral("is new, required and has no default"))),
                       std::nullopt;
            a.column = freshName(freshLayout.columns.value(StoreLayout::key(e->name, a.name)), taken);
            taken.insert(a.column);
        }
        for (StoredRelationship &r : e->relationships) {
            const StoredRelationship *was = old ? old->relationship(r.name) : nullptr;
            if (old && !was && old->attribute(r.name))
                return setError(error, refused(m_path, e->name, r.name, QStringLiteral("changed from an attribute to a relationship"))),
                       std::nullopt;
            if (was) {
                if (was->toMany != r.toMany || was->ordered != r.ordered)
                    return setError(error, refused(m_path, e->name, r.name, QStringLiteral("changed its kind"))), std::nullopt;
                // Compared by table, not by entity name. A to-one holds a row key of that table,
                // so moving its destination within the same family keeps the stored keys valid.
                const StoredEntity *wasRoot = storedRoot(was->destination);
                const EntityDescription *destination = m_model.entityNamed(r.destination);
                if (!wasRoot || !destination || tableOf.value(destination->rootEntity()->name()) != wasRoot->table)
                    return setError(error, refused(m_path, e->name, r.name, QStringLiteral("leads to another entity"))),
                           std::nullopt;
                if (r.toMany) {
                    // Many-to-many on both sides, then and now, or neither.
                    const StoredEntity *wasDestination = m_stored.entity(was->destination);
                    // A one-to-many is kept in the inverse's column and a many-to-many in a join
                    // table. Changing between them would need the links moved, so both sides must
                    // be of the same kind as before.
                    const StoredRelationship *wasInverse = wasDestination ? wasDestination->relationship(was->inverse) : nullptr;
                    const StoredEntity *nowDestination = upgraded.entity(r.destination);
                    const StoredRelationship *nowInverse = nowDestination ? nowDestination->relationship(r.inverse) : nullptr;
                    const bool wasMany = wasInverse && wasInverse->toMany;
                    const bool nowMany = nowInverse && nowInverse->toMany;
                    if (wasMany != nowMany)
                        return setError(error, refused(m_path, e->name, r.name, QStringLiteral("changed its kind"))), std::nullopt;
                    // May be empty when the other side owns the table; the pass over join tables
                    // below recognises this and leaves the pair alone.
                    r.joinTable = was->joinTable;
                } else {
                    r.column = was->column;
                    for (const QString &k : r.mirroredKeys) {
                        // The column will be new, and without a copy existing rows would lack the
                        // key until they are next saved.
                        if (!was->mirroredKeys.contains(k))
                            m_newMirrors.push_back({e->name, r.name, k});
                    }
                }
                continue;
            }
            if (r.toMany) {
                // The name from the fresh layout may already belong to a table of the file, so it
                // is dropped and chosen again below.
                r.joinTable.clear();
                continue; // join tables are named below, once both sides are known
            }
            // Rows already there would have to point at something, and there is no default
            // destination to give them.
            if (old && !r.optional)
                return setError(error, refused(m_path, e->name, r.name, QStringLiteral("is new and required"))), std::nullopt;
            // Its entity, mirror and order columns follow from its name,
            // and none of them may be taken either.
            auto companions = [&r](const QString &column) {
                // "_ord" is reserved even when the inverse is not ordered, so a later property of
                // the table cannot take the name.
                QStringList names = {column + QLatin1String("_ent"), column + QLatin1String("_ord")};
                for (const QString &k : r.mirroredKeys)
                    names.append(column + QLatin1String("__") + k);
                return names;
            };
            auto clashes = [&taken](const QStringList &names) {
                return std::any_of(names.begin(), names.end(), [&](const QString &c) { return taken.contains(c); });
            };
            r.column = freshName(freshLayout.columns.value(StoreLayout::key(e->name, r.name)), taken);
            // If "owner" is free but "owner_ent" is taken, the column becomes "owner_2" and
            // "owner_2_ent" is tested next, until the whole group is free.
            while (clashes(companions(r.column)))
                r.column = freshName(r.column + QLatin1String("_2"), taken);
            taken.insert(r.column);
            for (const QString &c : companions(r.column))
                taken.insert(c);
        }
    }

    // A many-to-many keeps the join table it had, on whichever side had it;
    // a new one gets a table of a name no table of the file has.
    for (StoredEntity &e : upgraded.entities) {
        for (StoredRelationship &r : e.relationships) {
            if (!r.toMany || !r.joinTable.isEmpty())
                continue;
            StoredEntity *destination = upgraded.entity(r.destination);
            StoredRelationship *inverse = nullptr;
            for (StoredRelationship &candidate : destination->relationships) {
                if (candidate.name == r.inverse)
                    inverse = &candidate;
            }
            // Skips one-to-manys and pairs that already have a table on the other side. The second
            // condition also keeps a new pair from getting two tables, as the loop meets it once
            // from each side.
            if (!inverse || !inverse->toMany || !inverse->joinTable.isEmpty())
                continue;
            const QString wanted = freshLayout.joinTables.value(StoreLayout::key(e.name, r.name));
            const QString theirs = freshLayout.joinTables.value(StoreLayout::key(r.destination, r.inverse));
            if (wanted.isEmpty() && theirs.isEmpty())
                continue;
            // The name goes to the side the fresh layout chose as source; the other side's stays
            // empty, as StoreLayout expects one entry per join table.
            StoredRelationship &owner = wanted.isEmpty() ? *inverse : r;
            owner.joinTable = freshName(wanted.isEmpty() ? theirs : wanted, tables);
            tables.insert(owner.joinTable);
        }
    }
    // What is in the file for entities the model dropped is left to them.
    for (const StoredEntity &e : m_stored.entities) {
        if (!upgraded.entity(e.name) && !upgraded.retiredCodes.contains(e.code))
            upgraded.retiredCodes.append(e.code);
    }
    // Codes retired by earlier upgrades are carried on, or the next upgrade would take them for
    // free. An entity that was dropped and comes back gets a new code and does not adopt its old
    // rows.
    for (qint64 c : m_stored.retiredCodes) {
        if (!upgraded.retiredCodes.contains(c))
            upgraded.retiredCodes.append(c);
    }
    std::sort(upgraded.retiredCodes.begin(), upgraded.retiredCodes.end());
    return upgraded;
}

// The order matters: tables and columns come first, then the copying that fills new columns, then
// indexes, which may use those columns. `written` collects, once each, the tables whose pages
// change, for the integrity check in run().
QStringList UpgradePlanner::statements(const StoreDescription &upgraded, QStringList *written) const
{
    auto writes = [written](const QString &table) {
        if (!written->contains(table))
            written->append(table);
    };
    // The schema is built with the upgraded names, so its CREATE statements and index texts refer
    // to the columns the file has or will get.
    const StoreLayout layout = upgraded.layout();
    const StoreSchema target(m_model, &layout);
    QStringList sql;
    for (const StoreSchema::TableDefinition &t : target.tableDefinitions()) {
        if (!m_physical.tables.contains(t.name)) {
            sql.append(t.sql);
            writes(t.name);
            continue;
        }
        for (const StoreSchema::ColumnDefinition &column : t.columns) {
            if (m_physical.hasColumn(t.name, column.name))
                continue;
            // Adding a column changes only the schema in SQLite and rewrites no rows, which is why
            // the table is not reported as written.
            QString statement = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(t.name), quoted(column.name), column.type);
            // Rows already there read the default, as a new object starts with it.
            if (column.attribute && column.attribute->defaultValue().isValid()) {
                // The default is brought to the attribute's type and then to its column form, so
                // the literal looks like a stored value. If it cannot be converted the column gets
                // no DEFAULT, and old rows read NULL.
                if (auto v = ObjectValues::convert(column.attribute->attributeType(), column.attribute->defaultValue()))
                    statement += QLatin1String(" DEFAULT ") + literal(StoreSchema::toColumn(column.attribute->attributeType(), *v));
            }
            sql.append(statement);
        }
    }
    // A key a to-one newly mirrors is copied from the rows it points at.
    for (const NewMirror &mirror : m_newMirrors) {
        const QString &key = mirror.key;
        const StoredEntity *e = upgraded.entity(mirror.entity);
        const StoredRelationship *r = e->relationship(mirror.relationship);
        const StoredEntity *destination = upgraded.entity(r->destination);
        const StoredAttribute *mirrored = nullptr;
        for (const StoredAttribute *a : upgraded.allAttributes(r->destination)) {
            if (a->name == key)
                mirrored = a;
        }
        if (!mirrored)
            continue;
        // For a to-one "account" of Line that now mirrors "code", this sets "account__code" in
        // each Line to the "code" of the row whose _pk is in "account". Rows that point nowhere
        // are left NULL.
        sql.append(QStringLiteral("UPDATE %1 SET %2 = (SELECT d.%3 FROM %4 d WHERE d._pk = %1.%5) WHERE %5 IS NOT NULL")
                       .arg(quoted(e->table), quoted(r->column + QLatin1String("__") + key), quoted(mirrored->column),
                            quoted(destination->table), quoted(r->column)));
        writes(e->table);
    }
    // Indexes as the model wants them: the missing made, the unwanted dropped.
    QHash<QString, QString> wanted;
    for (const StoreSchema::IndexDefinition &index : target.indexDefinitions())
        wanted.insert(index.name, index.sql);
    for (auto it = m_physical.indexSql.cbegin(); it != m_physical.indexSql.cend(); ++it) {
        // An index the model does not want has no entry in `wanted` and so differs as well. One
        // whose text changed is dropped here and made again below; the drops come first because
        // both have the same name.
        if (wanted.value(it.key()) != it.value()) {
            sql.append(QStringLiteral("DROP INDEX %1").arg(quoted(it.key())));
            writes(m_physical.indexTable.value(it.key()));
        }
    }
    for (const StoreSchema::IndexDefinition &index : target.indexDefinitions()) {
        if (m_physical.indexSql.value(index.name) != index.sql) {
            sql.append(index.sql);
            writes(index.table);
        }
    }
    return sql;
}

} // namespace

// Decides without changing the file. A store at the model's own version gives a plan with no
// statements, a known earlier one is planned, and an unknown version is refused. A store without a
// description has one rebuilt first.
std::optional<StoreUpgrade> StoreUpgrade::plan(SqliteConnection &c, const QVariantMap &metadata, const ObjectModel &model,
                                               const QString &path, Error *error)
{
    StoreUpgrade upgrade;
    const QVariant recorded = metadata.value(QLatin1String(kStoreModelDescriptionKey));
    std::optional<StoreDescription> stored;
    if (recorded.isValid()) {
        stored = StoreDescription::fromPropertyList(recorded);
        if (!stored) {
            setError(error, upgradeError(StoreFileNotAMirvoStore, QStringLiteral("The description of the document store is damaged."),
                                         QString(), path));
            return std::nullopt;
        }
        if (stored->versionIdentifier == model.versionIdentifier()) {
            upgrade.m_description = *stored;
            upgrade.m_from = stored->versionIdentifier;
            return upgrade;
        }
        // A version that is neither the current one nor in the model's list of earlier ones is
        // taken to be newer. Writing to such a store could lose what this model does not know
        // about.
        if (!model.earlierVersionIdentifiers().contains(stored->versionIdentifier)) {
            setError(error, upgradeError(StoreNewerVersion, QStringLiteral("This document was saved by a newer version of Mirvo."),
                                         QStringLiteral("The store's model version “%1” is not one this version knows (it is at “%2”).")
                                             .arg(stored->versionIdentifier, model.versionIdentifier()),
                                         path));
            return std::nullopt;
        }
    } else {
        stored = rebuildDescription(c, metadata, model, error);
        if (!stored)
            return std::nullopt;
        // Tells a description worked out from the columns apart from one the store kept itself.
        upgrade.m_described = false;
    }
    const auto physical = PhysicalSchema::read(c, error);
    if (!physical)
        return std::nullopt;
    UpgradePlanner planner(*stored, *physical, model, path);
    auto upgraded = planner.plan(error);
    if (!upgraded)
        return std::nullopt;
    // Has to come before the description is moved out of `upgraded` below, since the statements
    // are made from it.
    upgrade.m_statements = planner.statements(*upgraded, &upgrade.m_writtenTables);
    // PhysicalSchema::read leaves this table out, but run() writes the new metadata into it, so it
    // needs the integrity check too.
    upgrade.m_writtenTables.append(QStringLiteral("_metadata"));
    // The tables from before the upgrade. Only these exist in both the original and the copy, so
    // only their rows can be counted against each other.
    upgrade.m_storeTables = physical->tables.keys();
    upgrade.m_hashes = model.entityVersionHashes();
    upgrade.m_description = std::move(*upgraded);
    upgrade.m_from = stored->versionIdentifier;
    return upgrade;
}

// --- upgrading --------------------------------------------------------------------

QString StoreUpgrade::backupPath(const QString &path, const QString &fromVersion)
{
    // A store "book.db" at version "3/a" is kept as "book.db.3_a.backup". With the version in the
    // name, backups from different versions do not replace each other.
    QString version = fromVersion;
    // The identifier is the model's own, but a file name takes no separator.
    version.replace(QLatin1Char('/'), QLatin1Char('_'));
    return path + QLatin1Char('.') + version + QLatin1String(".backup");
}

// Beside the store and so on the same file system, which rename() needs to replace the store in
// one step.
QString StoreUpgrade::workingCopyPath(const QString &path)
{
    return path + QLatin1String(".upgrading");
}

namespace {

QHash<QString, qint64> rowCounts(SqliteConnection &c, const QStringList &tables, bool *ok)
{
    QHash<QString, qint64> counts;
    *ok = true;
    // One failed count makes `ok` false for good; its zero in the result is then not to be used.
    for (const QString &table : tables) {
        bool counted = false;
        counts.insert(table, singleValue(c, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)), &counted));
        *ok = *ok && counted;
    }
    return counts;
}

// The original stays in the package under another name: a second link to
// the same file costs nothing, a copy is made where links are not allowed.
bool keepOriginal(const QString &path, const QString &backup)
{
    // link() fails when the name exists, so a backup left by an earlier try has to go first.
    QFile::remove(backup);
    // Both names lead to the same file until run() renames the copy over `path`. That replaces
    // only the one name, and the backup goes on holding the old contents.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    // The copy is written and synced under another name and renamed when complete, so a file with
    // the backup's name is never half a store.
    const QString part = backup + QLatin1String(".part");
    QFile::remove(part);
    if (!QFile::copy(path, part) || !syncPath(part, false) || !QFile::rename(part, backup)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

// The store keeps its name and contents until the rename near the end; a failure before that
// removes the working copy and leaves the caller's metadata as it was. The order of the steps is
// what lets an interruption leave either the old store or the finished one under the path.
bool StoreUpgrade::run(const QString &path, QVariantMap *metadata, Error *error, const StoreKey *key) const
{
    const QString copyPath = workingCopyPath(path);
    const QString folder = QFileInfo(path).absolutePath();
    removeWithCompanions(copyPath); // what a killed upgrade left
    auto failed = [&](const Error &e) {
        setError(error, e);
        removeWithCompanions(copyPath);
        return false;
    };
    auto ioError = [&](const QString &what) {
        return upgradeError(StoreFileWriteFailed, QStringLiteral("The document store could not be upgraded."), what, path);
    };

    // Changed on a copy, and handed to the caller only after the new file is in place.
    QVariantMap upgradedMetadata = *metadata;
    upgradedMetadata.insert(QLatin1String(kStoreModelVersionIdentifierKey), m_description.versionIdentifier);
    upgradedMetadata.insert(QLatin1String(kStoreModelDescriptionKey), m_description.toPropertyList());
    upgradedMetadata.insert(QLatin1String(kStoreEntityVersionHashesKey), m_hashes);
    {
        // Both connections live in this block, so they are closed before the logs are looked at
        // and the files renamed.
        SqliteConnection source;
        if (!source.open(path, SqliteConnection::Mode::Maintenance, error, key))
            return failed(error ? *error : Error());
        // Everything committed moves into the file first, so the copy and
        // the backup each hold all of it.
        if (!source.checkpointWholeLog())
            return failed(source.lastError(QStringLiteral("checkpoint before upgrade")));

        // The copy is nobody's until it takes the store's name: it is
        // written without a journal and synced once, when it is whole.
        SqliteConnection copy;
        if (!copy.open(copyPath, SqliteConnection::Mode::Scratch, error, key))
            return failed(error ? *error : Error());
        sqlite3_backup *backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        if (!backup)
            return failed(copy.lastError(QStringLiteral("copy store")));
        // Minus one copies all pages in a single call. The backup is finished before the result is
        // judged, so its handle is released on failure too.
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            return failed(SqliteConnection::sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)), QStringLiteral("copy store"), path));

        Error stepError;
        // Schema, copied values and metadata go into one transaction. The first failing statement
        // stops the chain and its error is the one reported.
        bool ok = copy.exec(QStringLiteral("BEGIN IMMEDIATE"), &stepError);
        for (qsizetype i = 0; ok && i < m_statements.size(); ++i)
            ok = copy.exec(m_statements[i], &stepError);
        // The journal mode cannot be switched to WAL inside a transaction, hence after COMMIT.
        // SQLite records WAL in the file, so the store still has it after the rename.
        ok = ok && PersistentStoreCoordinator::writeMetadata(copy, upgradedMetadata, &stepError)
            && copy.exec(QStringLiteral("COMMIT"), &stepError)
            && copy.exec(QStringLiteral("PRAGMA journal_mode=WAL"), &stepError);
        if (!ok)
            return failed(stepError);

        // The copy must be sound where the upgrade wrote: every table it
        // made, filled or indexed, with its indexes, and the metadata. The
        // rest are the pages of the store's own consistent snapshot, which
        // the row counts below hold to the store's; checking them all would
        // cost ten times the copy for a 20-year book.
        for (const QString &table : m_writtenTables) {
            sqlite3_stmt *s = nullptr;
            QString verdict;
            // With a table's name the check covers that table and its indexes only. A sound table
            // answers with the single row "ok"; if the check cannot run, the verdict differs from
            // "ok" and the upgrade fails.
            const QByteArray check = "PRAGMA integrity_check(" + literal(table).toUtf8() + ")";
            if (sqlite3_prepare_v2(copy.handle(), check.constData(), -1, &s, nullptr) == SQLITE_OK
                && sqlite3_step(s) == SQLITE_ROW)
                verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
            if (verdict != QLatin1String("ok"))
                return failed(ioError(QStringLiteral("the upgraded copy fails its integrity check (%1): %2").arg(table, verdict)));
        }
        bool countedBefore = false, countedAfter = false;
        // The statements create, alter, update and index but neither insert nor delete model rows,
        // so each table must have the same count on both sides.
        const auto original = rowCounts(source, m_storeTables, &countedBefore);
        const auto upgraded = rowCounts(copy, m_storeTables, &countedAfter);
        if (!countedBefore || !countedAfter || original != upgraded)
            return failed(ioError(QStringLiteral("the upgraded copy does not hold the store's rows")));

        // Only the main file is renamed, so whatever is still in the copy's log has to move into
        // it first.
        if (!copy.checkpointWholeLog())
            return failed(copy.lastError(QStringLiteral("checkpoint the upgraded copy")));
    }
    // Both closed: neither has a log with anything in it now.
    for (const QString &log : {copyPath + QLatin1String("-wal"), path + QLatin1String("-wal")}) {
        // The last connection to close normally empties and removes the log. Content that is still
        // there points to another connection, and replacing the file under it would lose what it
        // wrote.
        if (QFileInfo(log).exists() && QFileInfo(log).size() > 0)
            return failed(ioError(QStringLiteral("the store is in use by another program")));
    }
    QFile::remove(copyPath + QLatin1String("-wal"));
    QFile::remove(copyPath + QLatin1String("-shm"));
    // The contents must reach the disk before the name does, or a power cut after the rename could
    // leave the store's name on an incomplete file.
    if (!syncPath(copyPath, false))
        return failed(ioError(QStringLiteral("the upgraded copy cannot be synced")));
    // Before the rename, because afterwards the path leads to the new file and the original would
    // have no name left.
    if (!keepOriginal(path, backupPath(path, m_from)))
        return failed(ioError(QStringLiteral("the original store cannot be kept")));
    // SQLite finds a log by the store's name, so one left from the old file would be taken for the
    // new file's.
    QFile::remove(path + QLatin1String("-wal"));
    QFile::remove(path + QLatin1String("-shm"));
    // rename() replaces the target in one step: whoever opens the path gets the whole old store or
    // the whole new one.
    if (::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(ioError(QStringLiteral("the upgraded copy cannot take the store's place")));
    // Makes the rename itself last through a power cut. The result is not looked at, since the new
    // store is already in place and there is nothing to take back.
    syncPath(folder, true);
    *metadata = upgradedMetadata;
    return true;
}

} // namespace mirvo
