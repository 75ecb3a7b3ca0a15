/*
 * Turns a RowFetchRequest into one SELECT over the entity's table and hands the result rows to a
 * visitor one at a time. The private forEach resolves key paths to SQL expressions and joins,
 * records where the result columns of a requested value begin, adds the filter and lets the
 * context run the statement. RowCursor reads cells through that record from the statement's
 * current row, while execute supplies a visitor that copies them into the typed columns of
 * FetchedRows. Both readers are addressed by position in the request, not by SQL column, because
 * an id can take up two SQL columns.
 */
#include "store/RowFetch.h"

#include "predicate/PredicateSqlTranslator.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

#include <QHash>

namespace mirvo {

// Entities are filled for Object columns alone, so the column must stand for an id. A null entity
// marks a nil id.
ObjectID FetchedRows::objectID(qsizetype row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    const EntityDescription *entity = c.entities[size_t(row)];
    return entity ? ObjectID(entity, c.integers[size_t(row)]) : ObjectID();
}

std::optional<Decimal> FetchedRows::decimal(qsizetype row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    // The flag has to be tested first: a nil row still holds a default Decimal in the vector, put
    // there to keep row numbers aligned.
    if (c.nil[size_t(row)])
        return std::nullopt;
    return c.decimals[size_t(row)];
}

QString FetchedRows::text(qsizetype row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    return c.nil[size_t(row)] ? QString() : c.texts[size_t(row)];
}

namespace {

Error requestError(int code, const QString &text)
{
    return Error(QString::fromLatin1(kStoreErrorDomain), code, text);
}

// One selected value: the SQL columns it reads (one, or key and entity
// code for an id) and how its cells are filled.
struct SelectedPath
{
    // Held as an int because Kind is private to FetchedRows and this type is not its friend.
    int kind = 0; // FetchedRows::Kind as int
    int firstColumn = 0;
    // Null for an id that needs its entity code, and for a value that is not an id.
    const EntityDescription *soleEntity = nullptr;
};

} // namespace

bool RowCursor::isNil(int column) const
{
    // Looks at the first SQL column of the value, which for an id is the key. objectID can still
    // give a null id when this is false, if the entity code maps to no entity.
    return sqlite3_column_type(m_statement, (*m_selected)[size_t(column)].firstColumn) == SQLITE_NULL;
}

qint64 RowCursor::integer(int column) const
{
    return sqlite3_column_int64(m_statement, (*m_selected)[size_t(column)].firstColumn);
}

double RowCursor::real(int column) const
{
    return sqlite3_column_double(m_statement, (*m_selected)[size_t(column)].firstColumn);
}

ObjectID RowCursor::objectID(int column) const
{
    // An id is nil without its row's entity code, as an object reads it.
    const Selected &selected = (*m_selected)[size_t(column)];
    const int at = selected.firstColumn;
    if (sqlite3_column_type(m_statement, at) == SQLITE_NULL)
        return ObjectID();
    // With a sole entity no code column was selected, so at + 1 would belong to the next value or
    // lie past the last one. That is why soleEntity is tested before the code is read.
    const EntityDescription *target =
        selected.soleEntity ? selected.soleEntity : m_schema->entityForCode(sqlite3_column_int64(m_statement, at + 1));
    return target ? ObjectID(target, sqlite3_column_int64(m_statement, at)) : ObjectID();
}

std::optional<Decimal> RowCursor::decimal(int column) const
{
    const int at = (*m_selected)[size_t(column)].firstColumn;
    if (sqlite3_column_type(m_statement, at) == SQLITE_NULL)
        return std::nullopt;
    // The text is fetched before its length, because sqlite3_column_bytes then reports the size of
    // the UTF-8 form just produced, even if the cell was stored as a number.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, at));
    const auto value = StoreSchema::decodeDecimal(QLatin1StringView(text, sqlite3_column_bytes(m_statement, at)));
    // A cell that is not NULL gives a value in either case, which lets execute dereference the
    // result after testing isNil alone.
    return value ? *value : Decimal::notANumber();
}

QString RowCursor::text(int column) const
{
    const int at = (*m_selected)[size_t(column)].firstColumn;
    if (sqlite3_column_type(m_statement, at) == SQLITE_NULL)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, at)),
                             sqlite3_column_bytes(m_statement, at));
}

std::optional<FetchedRows> RowFetch::execute(ManagedObjectContext &context, const RowFetchRequest &request,
                                             Error *error)
{
    using Kind = FetchedRows::Kind;
    FetchedRows rows;
    // The rows are also passed as the shape, so forEach has laid out the columns and their kinds
    // before the first visit; the visitor loops over them without creating any.
    const bool answered = forEach(
        context, request,
        [&](const RowCursor &row) {
            // A column gets one entry in its value vector and one in nil per row, so both can be
            // indexed by row number. An Integer column reading 5, NULL, 7 ends with integers 5, 0,
            // 7 and nil false, true, false.
            for (size_t c = 0; c < rows.m_columns.size(); ++c) {
                FetchedRows::Column &column = rows.m_columns[c];
                const int index = int(c);
                const bool nil = row.isNil(index);
                switch (column.kind) {
                case Kind::Integer:
                    column.integers.push_back(nil ? 0 : row.integer(index));
                    break;
                case Kind::Real:
                    column.reals.push_back(nil ? 0.0 : row.real(index));
                    break;
                case Kind::Decimal:
                    column.decimals.push_back(nil ? Decimal() : *row.decimal(index));
                    break;
                case Kind::Text:
                    column.texts.push_back(row.text(index));
                    break;
                case Kind::Object: {
                    // Here the decoded id decides what is nil, not the key cell: a key whose code
                    // maps to no entity is kept as nil with key 0. The continue skips the common
                    // push to nil below, which would add a second flag for this row and shift the
                    // ones after it.
                    const ObjectID id = row.objectID(index);
                    column.integers.push_back(id.isNull() ? 0 : id.key());
                    column.entities.push_back(id.entity());
                    column.nil.push_back(id.isNull());
                    continue;
                }
                }
                column.nil.push_back(nil);
            }
            ++rows.m_count;
        },
        error, &rows);
    // The read can fail after some rows were visited, so the partial result is dropped rather than
    // returned.
    if (!answered)
        return std::nullopt;
    return rows;
}

bool RowFetch::forEach(ManagedObjectContext &context, const RowFetchRequest &request,
                       const std::function<void(const RowCursor &row)> &visit, Error *error)
{
    // Without a shape no columns are laid out, and the rows go to the visitor alone.
    return forEach(context, request, visit, error, nullptr);
}

bool RowFetch::forEach(ManagedObjectContext &context, const RowFetchRequest &request,
                       const std::function<void(const RowCursor &row)> &visit, Error *error, FetchedRows *shape)
{
    using Kind = FetchedRows::Kind;
    const std::shared_ptr<PersistentStoreCoordinator> &coordinator = context.persistentStoreCoordinator();
    const StoreSchema &sc = context.schema();
    const EntityDescription *entity = sc.model().entityNamed(request.entityName);
    if (!entity) {
        setError(error, requestError(StoreUnknownEntity, QStringLiteral("No entity is named %1.").arg(request.entityName)));
        return false;
    }
    // Unsaved changes live in objects only; a store not yet added has no rows.
    if (!coordinator->hasStore() || context.hasChanges())
        return false;

    // Each path through to-ones joins the destination's row once, shared by
    // every key path that passes the same way.
    QStringList expressions;
    QStringList joins;
    // Keyed by the path walked so far with a trailing dot, such as "transaction.", with the alias
    // of the joined table as value.
    QHash<QString, QString> aliasOfPrefix;
    std::vector<SelectedPath> selected;
    // The SQL expressions of a key path (two for an id), and what it ends in;
    // null (and an error) for a path the store has no column for.
    struct Resolved
    {
        QStringList expressions;
        const PropertyDescription *last = nullptr;
    };
    // Walks the path property by property, tracking the entity reached, its table alias and the
    // prefix that identifies the join. Joins are added to the shared list on the way, so later
    // paths reuse earlier aliases. If "a.b" is the first path to need a join, a's destination
    // becomes j1 and the result is j1 with b's column.
    const auto resolve = [&](const QString &keyPath) -> std::optional<Resolved> {
        Resolved resolved;
        if (keyPath.isEmpty()) {
            resolved.expressions << QStringLiteral("t0._pk") << QStringLiteral("t0._ent");
            return resolved;
        }
        const QStringList parts = keyPath.split(QLatin1Char('.'));
        const EntityDescription *at = entity;
        QString alias = QStringLiteral("t0");
        QString prefix;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const PropertyDescription *p = at->propertyNamed(parts[i]);
            const bool final = i == parts.size() - 1;
            // An attribute can end a path but not continue it, since it leads to no further
            // entity. The null test comes first because the other tests ask p for its properties.
            if (!p || p->isToMany() || (p->isAttribute() && (!final || p->isTransient()))
                || (p->isAttribute() && p->attributeType() == AttributeType::Binary)) {
                setError(error, requestError(StoreUnknownKey,
                                             QStringLiteral("%1 has no stored value %2.").arg(entity->name(), keyPath)));
                return std::nullopt;
            }
            const StoreSchema::Table &table = sc.table(at);
            if (final) {
                resolved.last = p;
                resolved.expressions << alias + QLatin1Char('.') + table.columns[sc.columnOf(p)];
                // A to-one has two adjacent columns, the destination's key and then its entity
                // code. Both are returned, and the caller drops the code where it is not needed.
                if (p->isToOne())
                    resolved.expressions << alias + QLatin1Char('.') + table.columns[sc.columnOf(p) + 1];
                return resolved;
            }
            // A key the line's own row mirrors needs no join.
            if (i + 2 == parts.size()) {
                // This holds when exactly one key follows the to-one: for "transaction.date" i is
                // 0 and there are 2 parts. A mirrored to-one is not taken here but goes on to the
                // join, which yields the two expressions an id needs.
                const int mirror = sc.mirrorColumnOf(p, parts[i + 1]);
                const PropertyDescription *mirrored = p->destinationEntity()->propertyNamed(parts[i + 1]);
                if (mirror >= 0 && mirrored && mirrored->isAttribute()) {
                    resolved.last = mirrored;
                    resolved.expressions << alias + QLatin1Char('.') + table.columns[mirror];
                    return resolved;
                }
            }
            prefix += parts[i] + QLatin1Char('.');
            // Looking up a new prefix inserts an empty alias, so the size below already counts it:
            // the first join is j1, the second j2.
            QString &joined = aliasOfPrefix[prefix];
            if (joined.isEmpty()) {
                joined = QStringLiteral("j%1").arg(aliasOfPrefix.size());
                // A LEFT JOIN keeps rows whose to-one is nil and reads their joined columns as
                // NULL; an inner join would lose those rows.
                joins << QStringLiteral("LEFT JOIN %1 %2 ON %2._pk = %3.%4")
                             .arg(sc.table(p->destinationEntity()).name, joined, alias, table.columns[sc.columnOf(p)]);
            }
            alias = joined;
            at = p->destinationEntity();
        }
        return resolved;
    };
    for (const QString &keyPath : request.keyPaths) {
        const std::optional<Resolved> resolved = resolve(keyPath);
        if (!resolved)
            return false;
        SelectedPath path;
        // Taken before the expressions are appended, so it is the index of the first of them. For
        // the empty path followed by an attribute, the attribute starts at 2, or at 1 if the id
        // needs no entity code.
        path.firstColumn = int(expressions.size());
        const PropertyDescription *last = resolved->last;
        if (!last || last->isToOne()) {
            path.kind = int(Kind::Object);
            // The family is counted from its root. If it has one member, the root is the
            // destination itself, so using it as the sole entity loses nothing.
            const EntityDescription *family = last ? last->destinationEntity() : entity;
            // An id of a family of one entity needs no entity code.
            if (family->rootEntity()->selfAndDescendants().size() == 1)
                path.soleEntity = family->rootEntity();
            expressions << (path.soleEntity ? resolved->expressions.mid(0, 1) : resolved->expressions);
        } else {
            expressions << resolved->expressions;
            switch (last->attributeType()) {
            case AttributeType::Integer16:
            case AttributeType::Integer32:
            case AttributeType::Integer64:
            case AttributeType::Boolean:
            case AttributeType::Date:
                path.kind = int(Kind::Integer);
                break;
            case AttributeType::Double:
                path.kind = int(Kind::Real);
                break;
            case AttributeType::Decimal:
                path.kind = int(Kind::Decimal);
                break;
            case AttributeType::String:
            case AttributeType::Binary:
                path.kind = int(Kind::Text);
                break;
            }
        }
        selected.push_back(path);
    }
    for (const QStringList &paths : request.anyValueKeyPaths) {
        QStringList values;
        for (const QString &keyPath : paths) {
            const std::optional<Resolved> resolved = resolve(keyPath);
            if (!resolved)
                return false;
            // The first expression is enough to tell whether a value is set; for an id it is the
            // key.
            values << resolved->expressions.front();
        }
        SelectedPath path;
        path.kind = int(Kind::Integer);
        path.firstColumn = int(expressions.size());
        // One test of the first value set: SQLite evaluates it for a
        // fraction of what a chain of ORs costs a row.
        if (values.isEmpty())
            expressions << QStringLiteral("0");
        else if (values.size() == 1)
            expressions << values.front() + QLatin1String(" IS NOT NULL");
        else
            expressions << QLatin1String("(coalesce(") + values.join(QLatin1String(", ")) + QLatin1String(") IS NOT NULL)");
        selected.push_back(path);
    }

    const QList<const EntityDescription *> family =
        request.includesSubentities ? entity->selfAndDescendants() : QList<const EntityDescription *>{entity};
    QStringList where;
    // If the wanted family is the root's whole family, a test of the code would exclude nothing
    // and is left out. For a root with two childless children, asking for one child compares 1
    // with 3 and adds the test with one code.
    if (family.size() != entity->rootEntity()->selfAndDescendants().size()) {
        QStringList codes;
        for (const EntityDescription *member : family)
            codes.append(QString::number(sc.entityCode(member)));
        where.append(QStringLiteral("t0._ent IN (%1)").arg(codes.join(QLatin1Char(','))));
    }
    QVariantList parameters;
    if (!request.predicate.isNull()) {
        PredicateSqlTranslator translator([&](const QString &path) { return sc.resolveKeyPath(entity, path); });
        translator.setFunctionsRegistered(true);
        const std::optional<SqlWhereClause> clause = translator.translate(request.predicate);
        if (!clause)
            return false;
        where.append(QLatin1Char('(') + clause->sql + QLatin1Char(')'));
        // Entity codes are written into the SQL as numbers, so the predicate's values are the only
        // ones to bind.
        parameters = clause->parameters;
    }
    // A SELECT needs at least one expression. The key read here has no entry in selected, so rows
    // are visited and counted without having any column.
    if (expressions.isEmpty())
        expressions << QStringLiteral("t0._pk");
    // NOT INDEXED follows t0 and applies to that table alone; the joined tables may still use
    // their indexes.
    QString sql = QStringLiteral("SELECT %1 FROM %2 t0%3")
                      .arg(expressions.join(QLatin1String(", ")), sc.table(entity).name,
                           request.scansTable ? QLatin1String(" NOT INDEXED") : QLatin1String());
    if (!joins.isEmpty())
        sql += QLatin1Char(' ') + joins.join(QLatin1Char(' '));
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY t0._pk");

    if (shape) {
        shape->m_columns.resize(selected.size());
        for (size_t c = 0; c < selected.size(); ++c)
            shape->m_columns[c].kind = Kind(selected[c].kind);
    }
    std::vector<RowCursor::Selected> columns;
    columns.reserve(selected.size());
    for (const SelectedPath &path : selected)
        columns.push_back({path.firstColumn, path.soleEntity});
    // One cursor serves the whole read, with just its statement set per row. It points at the
    // local columns, so it must not be kept beyond the visit.
    RowCursor cursor;
    cursor.m_selected = &columns;
    cursor.m_schema = &sc;
    return context.forEachRow(
        sql, parameters,
        [&](sqlite3_stmt *st) {
            cursor.m_statement = st;
            visit(cursor);
        },
        error, request.shouldCancel);
}

} // namespace mirvo
