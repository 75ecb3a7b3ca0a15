#pragma once

#include "core/Error.h"
#include "decimal/Decimal.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ObjectID.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

struct sqlite3_stmt;

namespace mirvo {

class EntityDescription;
class ManagedObjectContext;
class PropertyDescription;
class SqliteConnection;

// The named columns of an entity's saved rows, read in one query straight
// from SQLite, for a caller that reads every row of a long list once (an
// export) and needs none of them as objects: no object, value block or
// registry entry is made. A key is an attribute, a to-one relationship (the
// destination's id) or a to-one's mirrored key ("transaction.date").
struct SavedRowsRequest
{
    SavedRowsRequest(QString entity, QStringList keyList, Predicate filter = {}, QList<SortDescriptor> sorts = {},
                     bool subentities = true)
        : entityName(std::move(entity))
        , keys(std::move(keyList))
        , predicate(std::move(filter))
        , sortDescriptors(std::move(sorts))
        , includesSubentities(subentities)
    {
    }

    QString entityName;
    QStringList keys;
    Predicate predicate; // must be answerable by SQL
    QList<SortDescriptor> sortDescriptors; // the rows' key breaks ties last
    bool includesSubentities = true;
};

// One row while it is read: valid inside the callback only. Index i is the
// position of the key in the request.
class SavedRow
{
public:
    qint64 primaryKey() const;
    bool isNull(int i) const;
    qint64 integer(int i) const;
    bool boolean(int i) const { return integer(i) != 0; }
    // Texts as stored (UTF-8), without a copy.
    QByteArrayView utf8(int i) const;
    QString text(int i) const;
    std::optional<Decimal> decimal(int i) const;
    // A date as milliseconds since 1970 UTC.
    std::optional<qint64> milliseconds(int i) const { return isNull(i) ? std::nullopt : std::optional<qint64>(integer(i)); }
    // A to-one's destination; a null id for none.
    ObjectID objectID(int i) const;

private:
    friend class SavedRows;
    sqlite3_stmt *m_statement = nullptr;
    const std::vector<int> *m_columns = nullptr;               // first result column of each key
    const std::vector<const EntityDescription *> *m_toOnes = nullptr; // destination of a to-one key
    const class StoreSchema *m_schema = nullptr;
};

// A read of saved rows, all of them from one snapshot of the store: the
// reads made while it lives see the same saved state, whatever other
// contexts save meanwhile. It answers the saved state only, so it refuses
// (StoreUnsavedChanges) while its context holds any unsaved change: the
// caller then reads objects. The context's connection is held for as long
// as it lives; the context itself may be used meanwhile (on its thread).
class SavedRows
{
public:
    explicit SavedRows(ManagedObjectContext &context);
    ~SavedRows();
    SavedRows(const SavedRows &) = delete;
    SavedRows &operator=(const SavedRows &) = delete;

    // Calls `row` for each row in order. False with the error when the
    // request names what has no column, the predicate has no SQL form, the
    // context has unsaved changes, or SQLite fails.
    bool read(const SavedRowsRequest &request, const std::function<void(const SavedRow &)> &row, Error *error);

private:
    bool begin(Error *error);

    ManagedObjectContext &m_context;
    SqliteConnection *m_connection = nullptr;
    bool m_inTransaction = false;
    bool m_locked = false;
};

} // namespace mirvo
