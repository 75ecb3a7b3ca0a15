#include "store/RowFetch.h"

#include "predicate/PredicateSqlTranslator.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

#include <QHash>

namespace mirvo {

ObjectID FetchedRows::objectID(qsizetype row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    const EntityDescription *entity = c.entities[size_t(row)];
    return entity ? ObjectID(entity, c.integers[size_t(row)]) : ObjectID();
}

std::optional<Decimal> FetchedRows::decimal(qsizetype row, int column) const
{
    const Column &c = m_columns[size_t(column)];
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
    int kind = 0; // FetchedRows::Kind as int
    int firstColumn = 0;
    const EntityDescription *soleEntity = nullptr; // an id whose family is one entity
};

} // namespace

std::optional<FetchedRows> RowFetch::execute(ManagedObjectContext &context, const RowFetchRequest &request,
                                             Error *error)
{
    using Kind = FetchedRows::Kind;
    const std::shared_ptr<PersistentStoreCoordinator> &coordinator = context.persistentStoreCoordinator();
    const StoreSchema &sc = context.schema();
    const EntityDescription *entity = sc.model().entityNamed(request.entityName);
    if (!entity) {
        setError(error, requestError(StoreUnknownEntity, QStringLiteral("No entity is named %1.").arg(request.entityName)));
        return std::nullopt;
    }
    // Unsaved changes live in objects only; a store not yet added has no rows.
    if (!coordinator->hasStore() || context.hasChanges())
        return std::nullopt;

    // Each path through to-ones joins the destination's row once, shared by
    // every key path that passes the same way.
    QStringList expressions;
    QStringList joins;
    QHash<QString, QString> aliasOfPrefix;
    std::vector<SelectedPath> selected;
    for (const QString &keyPath : request.keyPaths) {
        SelectedPath path;
        path.firstColumn = int(expressions.size());
        if (keyPath.isEmpty()) {
            expressions << QStringLiteral("t0._pk") << QStringLiteral("t0._ent");
            path.kind = int(Kind::Object);
            selected.push_back(path);
            continue;
        }
        const QStringList parts = keyPath.split(QLatin1Char('.'));
        const EntityDescription *at = entity;
        QString alias = QStringLiteral("t0");
        QString prefix;
        const PropertyDescription *last = nullptr;
        QString lastColumn;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const PropertyDescription *p = at->propertyNamed(parts[i]);
            const bool final = i == parts.size() - 1;
            if (!p || p->isToMany() || (p->isAttribute() && (!final || p->isTransient()))) {
                setError(error, requestError(StoreUnknownKey,
                                             QStringLiteral("%1 has no stored value %2.").arg(entity->name(), keyPath)));
                return std::nullopt;
            }
            const StoreSchema::Table &table = sc.table(at);
            if (final) {
                last = p;
                lastColumn = alias + QLatin1Char('.') + table.columns[sc.columnOf(p)];
                if (p->isToOne())
                    expressions << lastColumn << alias + QLatin1Char('.') + table.columns[sc.columnOf(p) + 1];
                else
                    expressions << lastColumn;
                break;
            }
            // A key the line's own row mirrors needs no join.
            if (i + 2 == parts.size()) {
                const int mirror = sc.mirrorColumnOf(p, parts[i + 1]);
                const PropertyDescription *mirrored = p->destinationEntity()->propertyNamed(parts[i + 1]);
                if (mirror >= 0 && mirrored && mirrored->isAttribute()) {
                    last = mirrored;
                    expressions << alias + QLatin1Char('.') + table.columns[mirror];
                    break;
                }
            }
            prefix += parts[i] + QLatin1Char('.');
            QString &joined = aliasOfPrefix[prefix];
            if (joined.isEmpty()) {
                joined = QStringLiteral("j%1").arg(aliasOfPrefix.size());
                joins << QStringLiteral("LEFT JOIN %1 %2 ON %2._pk = %3.%4")
                             .arg(sc.table(p->destinationEntity()).name, joined, alias, table.columns[sc.columnOf(p)]);
            }
            alias = joined;
            at = p->destinationEntity();
        }
        if (last->isToOne()) {
            path.kind = int(Kind::Object);
            const EntityDescription *destination = last->destinationEntity();
            if (destination->selfAndDescendants().size() == 1)
                path.soleEntity = destination;
        } else {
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
                path.kind = int(Kind::Text);
                break;
            case AttributeType::Binary:
                setError(error, requestError(StoreUnknownKey, QStringLiteral("%1 is data, not read as rows.").arg(keyPath)));
                return std::nullopt;
            }
        }
        selected.push_back(path);
    }

    const QList<const EntityDescription *> family =
        request.includesSubentities ? entity->selfAndDescendants() : QList<const EntityDescription *>{entity};
    QStringList where;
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
            return std::nullopt;
        where.append(QLatin1Char('(') + clause->sql + QLatin1Char(')'));
        parameters = clause->parameters;
    }
    if (expressions.isEmpty())
        expressions << QStringLiteral("t0._pk");
    QString sql = QStringLiteral("SELECT %1 FROM %2 t0").arg(expressions.join(QLatin1String(", ")), sc.table(entity).name);
    if (!joins.isEmpty())
        sql += QLatin1Char(' ') + joins.join(QLatin1Char(' '));
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY t0._pk");

    FetchedRows rows;
    rows.m_columns.resize(selected.size());
    for (size_t c = 0; c < selected.size(); ++c)
        rows.m_columns[c].kind = Kind(selected[c].kind);
    const bool answered = context.forEachRow(
        sql, parameters,
        [&](sqlite3_stmt *st) {
            for (size_t c = 0; c < selected.size(); ++c) {
                FetchedRows::Column &column = rows.m_columns[c];
                const int at = selected[c].firstColumn;
                const bool nil = sqlite3_column_type(st, at) == SQLITE_NULL;
                switch (column.kind) {
                case Kind::Integer:
                    column.integers.push_back(nil ? 0 : sqlite3_column_int64(st, at));
                    break;
                case Kind::Real:
                    column.reals.push_back(nil ? 0.0 : sqlite3_column_double(st, at));
                    break;
                case Kind::Decimal: {
                    if (nil) {
                        column.decimals.emplace_back();
                        break;
                    }
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, at));
                    const auto value = StoreSchema::decodeDecimal(QLatin1StringView(text, sqlite3_column_bytes(st, at)));
                    column.decimals.push_back(value ? *value : Decimal::notANumber());
                    break;
                }
                case Kind::Text:
                    column.texts.push_back(
                        nil ? QString()
                            : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, at)),
                                                sqlite3_column_bytes(st, at)));
                    break;
                case Kind::Object: {
                    // An id is nil without its row's entity code, as an object reads it.
                    const EntityDescription *target =
                        nil ? nullptr
                            : selected[c].soleEntity && sqlite3_column_type(st, at + 1) != SQLITE_NULL
                                ? selected[c].soleEntity
                                : sc.entityForCode(sqlite3_column_int64(st, at + 1));
                    column.integers.push_back(target ? sqlite3_column_int64(st, at) : 0);
                    column.entities.push_back(target);
                    column.nil.push_back(!target);
                    continue;
                }
                }
                column.nil.push_back(nil);
            }
            ++rows.m_count;
        },
        error, request.shouldCancel);
    if (!answered)
        return std::nullopt;
    return rows;
}

} // namespace mirvo
