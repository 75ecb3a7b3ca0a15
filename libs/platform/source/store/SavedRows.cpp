/*
 * Builds one SELECT from a SavedRowsRequest, runs it on the context's connection and passes the
 * rows to a callback as a SavedRow. read checks the request and composes the SQL first; then begin
 * locks the connection and opens a transaction if none is open. Both are kept until the SavedRows
 * object is destroyed, so later reads continue under them. SavedRow merely points at the statement
 * and at tables local to read, which is why it cannot outlive the callback.
 */
#include "store/SavedRows.h"

#include "store/EntityDescription.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <sqlite3.h>

namespace mirvo {

namespace {

Error rowsError(int code, const QString &text)
{
    QVariantMap info;
    info.insert(QLatin1String(kLocalizedDescriptionKey), text);
    return Error(kStoreErrorDomain, code, info);
}

// Finalizes a statement of its own (not the connection's cache, which may
// finalize statements while this one is still stepped).
struct OwnStatement
{
    sqlite3_stmt *statement = nullptr;
    // Covers the early returns of read too; after a failed prepare the statement is null, which
    // sqlite3_finalize accepts as a no-op.
    ~OwnStatement() { sqlite3_finalize(statement); }
};

} // namespace

// ---- one row -----------------------------------------------------------

qint64 SavedRow::primaryKey() const
{
    // read selects t0._pk first, so column 0 is the row's key and the requested keys start at
    // column 1.
    return sqlite3_column_int64(m_statement, 0);
}

bool SavedRow::isNull(int i) const
{
    return sqlite3_column_type(m_statement, (*m_columns)[size_t(i)]) == SQLITE_NULL;
}

qint64 SavedRow::integer(int i) const
{
    return sqlite3_column_int64(m_statement, (*m_columns)[size_t(i)]);
}

// The view points into SQLite's own memory for the current row, so it must be copied if it is
// needed after the callback. A NULL cell gives a null view.
QByteArrayView SavedRow::utf8(int i) const
{
    const int column = (*m_columns)[size_t(i)];
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString SavedRow::text(int i) const
{
    if (isNull(i))
        return QString();
    const QByteArrayView bytes = utf8(i);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

std::optional<Decimal> SavedRow::decimal(int i) const
{
    if (isNull(i))
        return std::nullopt;
    const QByteArrayView bytes = utf8(i);
    // A text that cannot be decoded gives nullopt here, just as NULL does, where
    // RowCursor::decimal gives NaN. isNull tells the two cases apart.
    return StoreSchema::decodeDecimal(QLatin1StringView(bytes.data(), bytes.size()));
}

ObjectID SavedRow::objectID(int i) const
{
    // Null for a key read as a plain value, which has no entity code in the column after it.
    const EntityDescription *destination = (*m_toOnes)[size_t(i)];
    const int column = (*m_columns)[size_t(i)];
    if (!destination || sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return ObjectID();
    // The destination's entity code follows its key.
    const EntityDescription *entity = m_schema->entityForCode(sqlite3_column_int64(m_statement, column + 1));
    // A code that maps to no entity falls back to the relationship's declared destination, so a
    // to-one with a key still yields an id.
    return ObjectID(entity ? entity : destination, sqlite3_column_int64(m_statement, column));
}

// ---- the reader --------------------------------------------------------

SavedRows::SavedRows(ManagedObjectContext &context)
    : m_context(context)
{
}

SavedRows::~SavedRows()
{
    // The transaction is ended before the mutex is released, so that the next user of the
    // connection does not find it still open.
    if (m_inTransaction)
        m_connection->exec(QStringLiteral("COMMIT"), nullptr);
    if (m_locked)
        m_connection->mutex().unlock();
}

bool SavedRows::begin(Error *error)
{
    // Later reads reuse the lock and the transaction. Locking again would not be balanced, since
    // the destructor unlocks once.
    if (m_connection)
        return true;
    SqliteConnection *connection = m_context.connection(error);
    if (!connection || !connection->isOpen()) {
        // An error already reported by the context is kept; the general one is set only if there
        // is none.
        if (!error || !*error)
            setError(error, rowsError(StoreNoPersistentStore, QStringLiteral("The document has no store to read.")));
        return false;
    }
    connection->mutex().lock();
    m_connection = connection;
    m_locked = true;
    // One read transaction for every read: they all see one saved state.
    if (sqlite3_get_autocommit(connection->handle())) {
        if (!connection->exec(QStringLiteral("BEGIN"), error))
            return false;
        // Stays false when a transaction was already open: SQLite refuses a nested BEGIN, and the
        // commit is then left to whoever began it.
        m_inTransaction = true;
    }
    return true;
}

bool SavedRows::read(const SavedRowsRequest &request, const std::function<void(const SavedRow &)> &row, Error *error)
{
    // Tested at each read rather than in begin, because the context can be changed between two
    // reads.
    if (m_context.hasChanges()) {
        setError(error, rowsError(StoreUnsavedChanges, QStringLiteral("The document has unsaved changes.")));
        return false;
    }
    if (!m_context.persistentStoreCoordinator()->hasStore()) {
        setError(error, rowsError(StoreNoPersistentStore, QStringLiteral("The document has no store to read.")));
        return false;
    }
    const StoreSchema &schema = m_context.schema();
    const EntityDescription *entity = schema.model().entityNamed(request.entityName);
    if (!entity) {
        setError(error, rowsError(StoreUnknownEntity, QStringLiteral("There is no entity named \"%1\".").arg(request.entityName)));
        return false;
    }
    const StoreSchema::Table &table = schema.table(entity);

    // The SELECT: the row's key, then each key's column (a to-one's key and
    // its entity code).
    QStringList select{QStringLiteral("t0._pk")};
    std::vector<int> columns;
    std::vector<const EntityDescription *> toOnes;
    for (const QString &key : request.keys) {
        // A dotted key is not looked up as a property of this entity; it goes to resolveKeyPath
        // below.
        const PropertyDescription *property = key.contains(QLatin1Char('.')) ? nullptr : entity->propertyNamed(key);
        // Taken before the key's expressions are appended. For a to-one followed by an attribute,
        // the row key is at 0, the to-one at 1 and 2 and the attribute at 3, so columns holds 1
        // and 3.
        columns.push_back(int(select.size()));
        if (property && property->isRelationship() && property->isToOne() && schema.columnOf(property) >= 0) {
            const int at = schema.columnOf(property);
            select.append(QStringLiteral("t0.") + table.columns[at]);
            select.append(QStringLiteral("t0.") + table.columns[at + 1]);
            toOnes.push_back(property->destinationEntity());
            continue;
        }
        const std::optional<SqlColumn> column = schema.resolveKeyPath(entity, key);
        if (!column || column->isToMany() || (property && !property->isAttribute())) {
            setError(error, rowsError(StoreUnknownKey, QStringLiteral("\"%1\" of %2 has no column.").arg(key, request.entityName)));
            return false;
        }
        select.append(column->expression);
        // The null entry keeps toOnes the same length as columns, so that objectID can index both
        // by the key's position.
        toOnes.push_back(nullptr);
    }

    QStringList where;
    QVariantList parameters;
    const QList<const EntityDescription *> family =
        request.includesSubentities ? entity->selfAndDescendants() : QList<const EntityDescription *>{entity};
    if (family.size() != entity->rootEntity()->selfAndDescendants().size()) {
        QStringList codes;
        for (const EntityDescription *e : family)
            codes.append(QString::number(schema.entityCode(e)));
        where.append(QStringLiteral("t0._ent IN (%1)").arg(codes.join(QLatin1Char(','))));
    }
    if (!request.predicate.isNull()) {
        PredicateSqlTranslator translator([&](const QString &path) { return schema.resolveKeyPath(entity, path); });
        translator.setFunctionsRegistered(true);
        const std::optional<SqlWhereClause> clause = translator.translate(request.predicate);
        // Here a predicate without an SQL form is reported as an error, whereas RowFetch returns
        // false without one.
        if (!clause) {
            setError(error, rowsError(StoreUnknownKey, QStringLiteral("The predicate has no form the store can answer.")));
            return false;
        }
        where.append(QLatin1Char('(') + clause->sql + QLatin1Char(')'));
        parameters = clause->parameters;
    }
    QStringList order;
    for (const SortDescriptor &sort : request.sortDescriptors) {
        const QString expression = schema.sortExpression(entity, sort.keyPath);
        if (expression.isEmpty()) {
            setError(error, rowsError(StoreUnknownKey, QStringLiteral("\"%1\" of %2 cannot be sorted by.").arg(sort.keyPath, request.entityName)));
            return false;
        }
        order.append(expression + (sort.ascending ? QLatin1String(" ASC") : QLatin1String(" DESC")));
    }
    // Without sort descriptors this is the whole ordering, so the rows come in key order.
    order.append(QStringLiteral("t0._pk"));
    QString sql = QStringLiteral("SELECT %1 FROM %2 t0").arg(select.join(QLatin1String(", ")), table.name);
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY ") + order.join(QLatin1String(", "));

    // Comes after the checks of the request, so a request refused above takes neither the lock nor
    // a transaction.
    if (!begin(error))
        return false;
    OwnStatement statement;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_connection->handle(), text.constData(), int(text.size()), &statement.statement, nullptr) != SQLITE_OK) {
        setError(error, m_connection->lastError(QStringLiteral("read rows")));
        return false;
    }
    // SQLite numbers parameters from 1, and the predicate's values are the only ones in this
    // statement.
    if (!PredicateSqlTranslator::bindParameters(statement.statement, parameters, 1, error))
        return false;
    // The same object is passed for all rows and reads whichever row the statement is on, so a
    // copy of it does not preserve a row's values.
    SavedRow current;
    current.m_statement = statement.statement;
    current.m_columns = &columns;
    current.m_toOnes = &toOnes;
    current.m_schema = &schema;
    int rc;
    while ((rc = sqlite3_step(statement.statement)) == SQLITE_ROW)
        row(current);
    // The loop ends at any code other than SQLITE_ROW, and only SQLITE_DONE means that the rows
    // were read to the end. After a failure the callback may already have received some rows, so
    // the caller has to discard what it gathered.
    if (rc != SQLITE_DONE) {
        setError(error, m_connection->lastError(QStringLiteral("read rows")));
        return false;
    }
    return true;
}

} // namespace mirvo
