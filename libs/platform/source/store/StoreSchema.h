#pragma once

#include "decimal/Decimal.h"
#include "predicate/PredicateSqlTranslator.h"
#include "store/ObjectModel.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace mirvo {

// How the model lives in SQLite. One table per root entity:
//   _pk INTEGER PRIMARY KEY, _ent (entity code), _ver (row version),
//   then a column per stored attribute of every entity of the family,
//   "<rel>" and "<rel>_ent" per to-one, "<rel>__<key>" per mirrored key.
// Many-to-many relationships get "_join_<Entity>_<rel>" (src, dst, src_ord,
// dst_ord). An ordered to-many keeps each member's position in "<inverse>_ord"
// on the member's row, or in the join table's column of its side.
// Values: integers and booleans INTEGER, doubles REAL, texts TEXT, data
// BLOB, dates INTEGER milliseconds since 1970 UTC, decimals TEXT in an
// order-keeping encoding (encodeDecimal), so SQL sorts and compares them
// by value.
// Where a store keeps each part of the model: tables, entity codes, the
// columns of attributes and to-ones, and join tables, by name. A new store
// takes the names the model suggests; a store written by an earlier model
// keeps the names it was written with, so an upgrade renames nothing.
struct StoreLayout
{
    QHash<QString, QString> tables;     // root entity -> table
    QHash<QString, qint64> codes;       // entity -> its _ent code
    QHash<QString, QString> columns;    // "Entity.property" (the declaring entity) -> column
    QHash<QString, QString> joinTables; // "Entity.relationship" of the join table's src side -> table

    bool operator==(const StoreLayout &) const = default;

    static QString key(const QString &entity, const QString &property)
    {
        return entity + QLatin1Char('.') + property;
    }
};

class StoreSchema
{
public:
    static constexpr int kPrimaryKeyColumn = 0;
    static constexpr int kEntityColumn = 1;
    static constexpr int kVersionColumn = 2;
    static constexpr int kFirstValueColumn = 3;

    struct Table
    {
        const EntityDescription *root = nullptr;
        QString name;           // quoted
        QStringList columns;    // quoted, in row order (system columns first)
        QString selectColumns;  // "t0._pk, t0._ent, ..." for alias t0
        QString insertSql;
        QStringList insertBatches; // [k]: INSERT of 2^k rows, k up to kInsertBatchLog2
        QString updateSql;      // SET every value column; WHERE _pk=? AND _ver=?
        QString deleteSql;      // WHERE _pk=? AND _ver=?
    };

    struct JoinTable
    {
        const PropertyDescription *owner = nullptr; // src side
        QString name;
    };

    // The model laid out as a new store lays it out, or by `layout`, which
    // must name every table, entity, stored property and join table.
    explicit StoreSchema(const ObjectModel &model, const StoreLayout *layout = nullptr);

    const ObjectModel &model() const { return m_model; }
    const Table &table(const EntityDescription *entity) const { return m_tables[size_t(entity->rootEntity()->entityIndex())]; }
    // Row position of a stored property (for a to-one, of its key column;
    // its entity column follows), or -1.
    int columnOf(const PropertyDescription *p) const { return m_column[size_t(p->index())]; }
    // Row position of relationship.key for a mirrored key, or -1.
    int mirrorColumnOf(const PropertyDescription *relationship, const QString &key) const;
    // The join table of a many-to-many (either side), and whether `p` is its src side.
    const JoinTable *joinTable(const PropertyDescription *p, bool *isSource = nullptr) const;

    // Most rows one INSERT statement writes (a power of two).
    static constexpr int kInsertBatchLog2 = 6;

    // The column holding the members' positions of an ordered to-many
    // (quoted, in the destination's table, or a join table column when
    // `inJoinTable`); empty for relationships that are not ordered.
    QString orderColumn(const PropertyDescription *toMany, bool *inJoinTable = nullptr) const;

    // The schema as statements: every table, then every index.
    QStringList createStatements() const;

    // What createStatements makes, in parts, so an upgrade can compare
    // them with a store's own.
    struct ColumnDefinition
    {
        QString name; // bare
        QString type; // declared type
        const PropertyDescription *attribute = nullptr; // for an attribute's own column
    };
    struct TableDefinition
    {
        QString name; // bare
        QString sql;  // CREATE TABLE
        std::vector<ColumnDefinition> columns;
    };
    struct IndexDefinition
    {
        QString name;  // bare
        QString table; // bare
        QString sql;   // CREATE INDEX
    };
    std::vector<TableDefinition> tableDefinitions() const;
    std::vector<IndexDefinition> indexDefinitions() const;

    // The layout this schema uses (also when it made the names itself).
    const StoreLayout &layout() const { return m_layout; }

    // The entity code kept in _ent. A new store numbers entities from one
    // in model order; an upgraded store keeps the codes it was written with.
    qint64 entityCode(const EntityDescription *e) const { return m_codes[size_t(e->entityIndex())]; }
    const EntityDescription *entityForCode(qint64 code) const
    {
        return code >= 0 && code < qint64(m_byCode.size()) ? m_byCode[size_t(code)] : nullptr;
    }

    // The type a column of the attribute type is declared with.
    static const char *declaredType(AttributeType type);

    // Attribute value <-> column value.
    static QVariant toColumn(AttributeType type, const QVariant &value);
    static QVariant fromColumn(AttributeType type, const QVariant &column);

    static QString encodeDecimal(const Decimal &value);
    static std::optional<Decimal> decodeDecimal(QStringView text);
    // The same encoding as bytes, for binding and reading columns without
    // a QString: `out` holds at least kMaxEncodedDecimal bytes; answers the length.
    static constexpr int kMaxEncodedDecimal = Decimal::kMaxDigits + 8;
    static int encodeDecimal(const Decimal &value, char *out);
    static std::optional<Decimal> decodeDecimal(QLatin1StringView text);

    // The predicate translator's view of an entity's key paths, for table alias t0.
    std::optional<SqlColumn> resolveKeyPath(const EntityDescription *entity, const QString &keyPath) const;
    // An ORDER BY term for a key path, or empty when SQL cannot sort by it.
    QString sortExpression(const EntityDescription *entity, const QString &keyPath) const;

private:
    std::optional<SqlColumn> resolveParts(const EntityDescription *entity, const QString &alias,
                                          const QStringList &parts, int at, int &aliasCounter, bool toManySeen) const;
    SqlColumn attributeColumn(const PropertyDescription *p, const QString &expression) const;

    void makeLayout();

    const ObjectModel &m_model;
    StoreLayout m_layout;
    std::vector<qint64> m_codes; // by entity index
    std::vector<const EntityDescription *> m_byCode;
    std::vector<Table> m_tables; // by root entity index
    std::vector<int> m_column;   // by property index
    QHash<QString, int> m_mirror; // "propIndex/key" -> row position
    std::vector<JoinTable> m_joins;
    QHash<int, QString> m_order; // to-one property index -> position column of its ordered inverse
};

} // namespace mirvo
