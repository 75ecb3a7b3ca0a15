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

namespace mirvo {

class EntityDescription;
class ManagedObjectContext;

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
    bool includesSubentities = true;
    // As FetchRequest's: asked every few thousand rows; true stops the read.
    std::function<bool()> shouldCancel;
};

// The rows of a row fetch, one column per key path of the request, in the
// order of the rows' keys.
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
};

} // namespace mirvo
