#pragma once

#include "core/Error.h"
#include "predicate/Predicate.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace mirvo {

// How a column stores its values, which decides the comparisons SQLite can
// make exactly as evaluation in memory makes them.
enum class SqlColumnType {
    Integer, // integers and booleans (0/1)
    Real,    // doubles
    Text,    // texts (BINARY collation)
    Blob,    // bytes; equality only
    Other,   // the column's own encoding: it must give a bind function
};

// Where a key path lives in SQL, as the object store's resolver answers it.
struct SqlColumn
{
    // An SQL expression for the value, e.g. "t0.ZNAME" (for a to-many path,
    // valid inside the subquery below). It is the store's text, never input.
    QString expression;
    SqlColumnType type = SqlColumnType::Other;

    // The stored form of a (non-nil) value compared with this column, or
    // nullopt when this column cannot compare it exactly; then the predicate
    // is not translated. Without a function, defaultBinding(type, value).
    // The result is null, qint64, double, QString or QByteArray. Binding must
    // keep order and equality: two values compare in memory as their bound
    // forms compare in SQLite.
    std::function<std::optional<QVariant>(const QVariant &value)> bind;

    // A path through a to-many relationship: its values are those of
    // `expression` over "SELECT … FROM <toManyFrom> WHERE <toManyWhere>",
    // the WHERE correlating with the outer row. Both are the store's text and
    // take no parameters. Only ANY and ALL comparisons use such a column.
    QString toManyFrom;
    QString toManyWhere;
    bool isToMany() const { return !toManyFrom.isEmpty(); }
};

// Answers the column of a key path ("SELF" is asked as the empty path), or
// nullopt when the path has no column that holds exactly the value
// evaluation in memory reads (a transient attribute, a path the store does
// not join).
using SqlColumnResolver = std::function<std::optional<SqlColumn>(const QString &keyPath)>;

struct SqlWhereClause
{
    QString sql;             // with "?" placeholders only
    QVariantList parameters; // in placeholder order
};

// Turns a predicate into an SQLite WHERE clause that selects exactly the rows
// whose objects the predicate accepts in memory, or answers nullopt ("cannot
// translate"), after which the store evaluates in memory. Values always go
// through bound parameters; the SQL text holds only the resolver's
// expressions, operators and placeholders.
//
// Every clause is two-valued (never NULL), so NOT and nil compare as in
// memory: == and != use IS / IS NOT, orderings test IS NOT NULL first.
// Translated: TRUEPREDICATE, FALSEPREDICATE, AND, OR, NOT; comparisons of a
// column with a constant (either side for ==, !=, <, <=, >, >=), IN with a
// list or set of constants, BETWEEN with two constants, BEGINSWITH, ENDSWITH,
// CONTAINS on Text columns (by character positions), LIKE without options
// (as GLOB), comparisons of two columns of the same type; ANY and ALL over
// to-many columns (EXISTS subqueries) and over to-one columns.
// Translated only when the functions are registered on the connection
// (registerFunctions, then setFunctionsRegistered(true)): [c] and [d]
// comparisons of Text columns, LIKE with options, MATCHES. The functions run
// the same folding and matching code as evaluation in memory.
// Never translated: unbound variables, key paths the resolver refuses,
// values a column cannot bind, IN with a text, CONTAINS on collections.
class PredicateSqlTranslator
{
public:
    explicit PredicateSqlTranslator(SqlColumnResolver resolver);

    void setFunctionsRegistered(bool registered) { m_functions = registered; }
    // Clauses needing more parameters are not translated (SQLite's limit is
    // 32766 per statement; the store adds its own).
    void setMaximumParameterCount(int count) { m_maxParameters = count; }

    std::optional<SqlWhereClause> translate(const Predicate &predicate, QString *reason = nullptr) const;

    // The exact binding of each column type: Integer takes integral numbers
    // within 64 bits (YES as 1); Real numbers whose double keeps their value
    // (every double; an integer or Decimal only when its double reads back
    // as it); Text texts without NUL or broken UTF-16; Blob bytes; Other
    // nothing.
    static std::optional<QVariant> defaultBinding(SqlColumnType type, const QVariant &value);

    // Registers mirvo_fold(text, options), mirvo_like(text, pattern,
    // options) and mirvo_matches(text, pattern, options) on the connection.
    static bool registerFunctions(sqlite3 *db, Error *error = nullptr);

    // Binds the parameters of a clause from index `first` on.
    static bool bindParameters(sqlite3_stmt *statement, const QVariantList &parameters, int first = 1,
                               Error *error = nullptr);

private:
    SqlColumnResolver m_resolver;
    bool m_functions = false;
    int m_maxParameters = 10000;
};

} // namespace mirvo
