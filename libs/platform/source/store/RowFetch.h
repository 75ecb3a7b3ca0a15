#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "store/ObjectID.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace mirvo {

class EntityDescription;
class ManagedObjectContext;
class StoreSchema;

// What to read as plain values rather than objects: for every saved row of
// the entity the predicate selects, the values of the named key paths. For
// callers that only add up or group what they read (a report's sums), where
// an object per row costs far more than the row.
//
// A key path is the empty path (the row's own id), an attribute, a to-one
// (the id of its destination), or a path through to-ones ending in either
// ("transaction.date" reads the date the line-item row mirrors;
// "transaction.currency" joins the transaction's row once for every path
// through it). To-manys and transient attributes are refused.
struct RowFetchRequest
{
    QString entityName;
    Predicate predicate; // null: every row
    QStringList keyPaths;
    // After the key paths' columns, one integer column per list: 1 when any
    // of its key paths holds a value, else 0 (never nil). For rows that need
    // a closer look only when some rarely used value is set.
    QList<QStringList> anyValueKeyPaths;
    bool includesSubentities = true;
    // Reads the table in row order, whatever indexes the predicate could
    // use: for a read of most of a table, where walking an index costs a
    // search of the table for every row, and a sort.
    bool scansTable = false;
    // As FetchRequest's: asked every few thousand rows; true stops the read.
    std::function<bool()> shouldCancel;
};

// One row of a row fetch while it is read, with the accessors of
// FetchedRows; valid only during the visit.
class RowCursor
{
public:
    bool isNil(int column) const;
    qint64 integer(int column) const;
    ObjectID objectID(int column) const;
    std::optional<Decimal> decimal(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    friend class RowFetch;
    struct Selected
    {
        int firstColumn = 0;
        const EntityDescription *soleEntity = nullptr; // an id whose family is one entity
    };
    sqlite3_stmt *m_statement = nullptr;
    const std::vector<Selected> *m_selected = nullptr;
    const StoreSchema *m_schema = nullptr;
};

// The rows of a row fetch, one column per key path of the request, then
// one per list of anyValueKeyPaths, in the order of the rows' keys.
class FetchedRows
{
public:
    qsizetype count() const { return m_count; }
    int columnCount() const { return int(m_columns.size()); }

    bool isNil(qsizetype row, int column) const { return m_columns[size_t(column)].nil[size_t(row)]; }
    // Integers and booleans as stored; dates in milliseconds since the epoch
    // (UTC); ids by their row key. 0 for nil.
    qint64 integer(qsizetype row, int column) const { return m_columns[size_t(column)].integers[size_t(row)]; }
    // The id of the row or of the to-one's destination; null for nil.
    ObjectID objectID(qsizetype row, int column) const;
    // Nil as nullopt; a stored text that is no decimal reads as NaN, as an
    // object reads it.
    std::optional<Decimal> decimal(qsizetype row, int column) const;
    double real(qsizetype row, int column) const { return m_columns[size_t(column)].reals[size_t(row)]; }
    QString text(qsizetype row, int column) const;

private:
    friend class RowFetch;
    enum class Kind { Integer, Real, Decimal, Text, Object };
    struct Column
    {
        Kind kind = Kind::Integer;
        std::vector<bool> nil;
        std::vector<qint64> integers;                 // Integer, Object (keys)
        std::vector<const EntityDescription *> entities; // Object
        std::vector<double> reals;
        std::vector<Decimal> decimals;
        std::vector<QString> texts;
    };
    std::vector<Column> m_columns;
    qsizetype m_count = 0;
};

class RowFetch
{
public:
    // The rows, or nullopt: with an error when the request names what it
    // cannot read or SQLite fails, without one when the saved rows are not
    // what the context's objects hold (unsaved changes, no store yet) or
    // the predicate needs evaluation in memory. Then the caller reads
    // objects instead; a row fetch never answers differently from them.
    static std::optional<FetchedRows> execute(ManagedObjectContext &context, const RowFetchRequest &request,
                                              Error *error);
    // The same rows visited one by one as they are read, nothing kept:
    // false when execute would answer nullopt (with or without an error).
    static bool forEach(ManagedObjectContext &context, const RowFetchRequest &request,
                        const std::function<void(const RowCursor &row)> &visit, Error *error);

private:
    // With `shape`, its columns are laid out for the request's values.
    static bool forEach(ManagedObjectContext &context, const RowFetchRequest &request,
                        const std::function<void(const RowCursor &row)> &visit, Error *error, FetchedRows *shape);
};

} // namespace mirvo
