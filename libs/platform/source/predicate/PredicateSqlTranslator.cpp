/*
 * Turns a Predicate tree into SQLite condition text plus the values for its "?" placeholders, or
 * refuses with a reason. translate runs one Translation, which resolves key paths to columns,
 * converts constants to the column's type and writes a fragment per node; one refusal abandons the
 * whole clause. Values must be appended in the order their placeholders appear in the text.
 * Fragments give 0 or 1, not NULL, for a NULL column, because NOT and ALL negate them. A
 * connection needs registerFunctions before it prepares SQL that calls the mirvo_ functions, and
 * bindParameters then fills the prepared statement.
 */
#include "predicate/PredicateSqlTranslator.h"

#include "core/VariantSet.h"
#include "predicate/PredicateStringMatching.h"
#include "predicate/PredicateValues.h"

#include <QStringList>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace mirvo {

namespace {

using namespace predicates;

// Masking with these keeps other option bits out of the SQL functions and out of the choice to
// fold.
constexpr quint32 kFoldingOptions = kCaseInsensitiveOption | kDiacriticInsensitiveOption;

// Tells whether the text reaches SQLite unchanged. Lone surrogates fail because toUtf8 would
// replace them with another character, and U+0000 fails because SQLite's text functions can stop
// at it. The empty text passes.
bool isWellFormedText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0)
            return false;
        if (c.isHighSurrogate()) {
            // A high surrogate must have its low half right after it, and the pair is then
            // skipped. A low half that the loop itself meets is therefore unpaired.
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Counts characters as SQLite's substr does, not UTF-16 units: "a" followed by one emoji stored as
// a surrogate pair has size 3 but counts 2.
qint64 codePointCount(const QString &text)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// LIKE's * and ? as GLOB's, every other character literal.
QString globPattern(const QString &like)
{
    // A backslash makes the next character literal, and a lone one at the end stands for itself.
    // GLOB has no escape character, so a literal *, ? or [ goes into a one-character class: a\*b*
    // becomes a[*]b*.
    QString out;
    for (qsizetype i = 0; i < like.size(); ++i) {
        QChar c = like[i];
        bool literal = false;
        if (c == QLatin1Char('\\') && i + 1 < like.size()) {
            c = like[++i];
            literal = true;
        }
        if (!literal && (c == QLatin1Char('*') || c == QLatin1Char('?')))
            out += c;
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            out += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// Mirrors an ordering so that the column can stand on the left: 5 < x becomes x > 5. Other
// operators come back unchanged, which is right only for the symmetric == and !=; comparison
// refuses the rest before calling this.
PredicateOperator reversed(PredicateOperator op)
{
    switch (op) {
    case PredicateOperator::LessThan:
        return PredicateOperator::GreaterThan;
    case PredicateOperator::LessThanOrEqualTo:
        return PredicateOperator::GreaterThanOrEqualTo;
    case PredicateOperator::GreaterThan:
        return PredicateOperator::LessThan;
    case PredicateOperator::GreaterThanOrEqualTo:
        return PredicateOperator::LessThanOrEqualTo;
    default:
        return op;
    }
}

// Returns null for operators that are not orderings, and callers use that as the test for an
// ordering.
const char *orderingSql(PredicateOperator op)
{
    switch (op) {
    case PredicateOperator::LessThan:
        return "<";
    case PredicateOperator::LessThanOrEqualTo:
        return "<=";
    case PredicateOperator::GreaterThan:
        return ">";
    case PredicateOperator::GreaterThanOrEqualTo:
        return ">=";
    default:
        return nullptr;
    }
}

// State of a single translation. It keeps a reference to the resolver, so it must not outlive it.
// After a refusal, parameters can still hold values of abandoned fragments, so they mean something
// only when predicate returns text.
class Translation
{
public:
    Translation(const SqlColumnResolver &resolver, bool functions, int maxParameters)
        : m_resolver(resolver), m_functions(functions), m_maxParameters(maxParameters)
    {
    }

    std::optional<QString> predicate(const Predicate &p);

    QVariantList parameters;
    QString reason;

private:
    // The first reason is kept, so a later refusal cannot hide the original cause.
    std::optional<QString> refuse(const QString &why)
    {
        if (reason.isEmpty())
            reason = why;
        return std::nullopt;
    }

    // Appends the value and hands back its placeholder. Placeholders are numbered by position, so
    // calls must run in text order. C++ does not fix the evaluation order of function arguments,
    // so one argument list must not hold two calls that append.
    QString param(const QVariant &value)
    {
        parameters.append(value);
        return QStringLiteral("?");
    }

    std::optional<QString> comparison(const Predicate &p);
    std::optional<QString> columnWithConstant(const SqlColumn &column, PredicateOperator op, quint32 options,
                                              const Expression &right);
    std::optional<QString> columnWithColumn(const SqlColumn &a, const SqlColumn &b, PredicateOperator op,
                                            quint32 options);
    std::optional<SqlColumn> column(const Expression &e);
    std::optional<QVariant> bound(const SqlColumn &column, const QVariant &value, quint32 options);
    // The column expression as compared under the options.
    std::optional<QString> compared(const SqlColumn &column, quint32 options);
    std::optional<QString> textOperator(const SqlColumn &column, PredicateOperator op, quint32 options,
                                        const QVariant &value);

    const SqlColumnResolver &m_resolver;
    // When false, whatever needs a mirvo_ function is refused, so the SQL also runs on a
    // connection without them.
    const bool m_functions;
    const int m_maxParameters;
};

// An EvaluatedObject is looked up under an empty path, which leaves it to the resolver what the
// object itself compares as. An unset resolver counts as having no column. The nullopt for other
// expression types records no reason; comparison checks the type before it calls.
std::optional<SqlColumn> Translation::column(const Expression &e)
{
    QString path;
    if (e.type() == Expression::Type::KeyPath)
        path = e.keyPath();
    else if (e.type() != Expression::Type::EvaluatedObject)
        return std::nullopt;
    auto c = m_resolver ? m_resolver(path) : std::nullopt;
    if (!c)
        refuse(QStringLiteral("no column for the key path \"%1\"").arg(path));
    return c;
}

// Converts a constant to the value to bind for this column. The column's own bind, when set,
// replaces the default rules entirely. A value that cannot be converted refuses the comparison
// instead of being approximated.
std::optional<QVariant> Translation::bound(const SqlColumn &column, const QVariant &value, quint32 options)
{
    QVariant v = value;
    // The constant must be folded with the same options as the column in compared; with one side
    // folded, equal texts would be missed.
    if (column.type == SqlColumnType::Text && (options & kFoldingOptions) && valueKind(v) == ValueKind::String)
        v = foldText(v.toString(), options);
    auto b = column.bind ? column.bind(v) : PredicateSqlTranslator::defaultBinding(column.type, v);
    if (!b)
        refuse(QStringLiteral("the column \"%1\" cannot compare the value exactly").arg(column.expression));
    return b;
}

// Wraps a Text column in mirvo_fold when [c] or [d] applies; other columns ignore these options.
// The wrapped form appends a parameter, so call this before any param whose placeholder stands
// further right.
std::optional<QString> Translation::compared(const SqlColumn &column, quint32 options)
{
    if (column.type != SqlColumnType::Text || !(options & kFoldingOptions))
        return column.expression;
    if (!m_functions)
        return refuse(QStringLiteral("[c] and [d] need the SQL functions"));
    return QStringLiteral("mirvo_fold(%1, %2)").arg(column.expression, param(qint64(options & kFoldingOptions)));
}

// Recurses left to right, which keeps the parameters in text order. With columns age and name, age
// > 5 AND name == "Bo" gives ((age IS NOT NULL AND age > ?) AND name IS ?) with 5 and "Bo".
std::optional<QString> Translation::predicate(const Predicate &p)
{
    switch (p.kind()) {
    case Predicate::Kind::Null:
    case Predicate::Kind::True:
        return QStringLiteral("1");
    case Predicate::Kind::False:
        return QStringLiteral("0");
    case Predicate::Kind::Comparison:
        return comparison(p);
    case Predicate::Kind::Compound:
        break;
    }
    QStringList parts;
    for (const Predicate &sub : p.subpredicates()) {
        // An untranslatable part is not dropped: without it an AND could accept too many rows and
        // an OR too few.
        const auto part = predicate(sub);
        if (!part)
            return std::nullopt;
        parts.append(*part);
    }
    // An empty AND is true and an empty OR false. NOT negates the AND of its parts, so with none
    // it is false. The parentheses keep each group whole inside its parent, since AND binds
    // tighter than OR.
    switch (p.compoundType()) {
    case CompoundType::And:
        return parts.isEmpty() ? QStringLiteral("1") : QLatin1Char('(') + parts.join(QLatin1String(" AND ")) + QLatin1Char(')');
    case CompoundType::Or:
        return parts.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + parts.join(QLatin1String(" OR ")) + QLatin1Char(')');
    case CompoundType::Not:
        return parts.isEmpty() ? QStringLiteral("0") : QStringLiteral("NOT (") + parts.join(QLatin1String(" AND ")) + QLatin1Char(')');
    }
    return std::nullopt;
}

// Sorts a comparison by which sides are columns. A constant on the left is turned round, two
// columns go to columnWithColumn, and a column against a constant goes to columnWithConstant,
// whose result is wrapped for ANY or ALL.
std::optional<QString> Translation::comparison(const Predicate &p)
{
    const Expression &left = p.leftExpression();
    const Expression &right = p.rightExpression();
    // Variables must have been replaced by values beforehand, as there is nothing to bind for
    // them.
    QStringList variables;
    left.collectVariables(&variables);
    right.collectVariables(&variables);
    if (!variables.isEmpty())
        return refuse(QStringLiteral("the variable \"%1\" has no value").arg(variables.front()));

    const bool leftIsColumn = left.type() == Expression::Type::KeyPath || left.type() == Expression::Type::EvaluatedObject;
    const bool rightIsColumn = right.type() == Expression::Type::KeyPath || right.type() == Expression::Type::EvaluatedObject;
    PredicateOperator op = p.operatorType();
    const quint32 options = p.options();

    if (!leftIsColumn) {
        // constant OP column: only the symmetric and ordering operators turn round.
        if (!rightIsColumn || p.comparisonModifier() != ComparisonModifier::Direct)
            return refuse(QStringLiteral("the left side is not a key path"));
        // Operators such as CONTAINS, IN or LIKE mean something else with their sides swapped.
        if (op != PredicateOperator::EqualTo && op != PredicateOperator::NotEqualTo && !orderingSql(op))
            return refuse(QStringLiteral("this operator needs the key path on the left"));
        const auto c = column(right);
        if (!c)
            return std::nullopt;
        if (c->isToMany())
            return refuse(QStringLiteral("a to-many key path needs ANY or ALL"));
        return columnWithConstant(*c, reversed(op), options, left);
    }

    const auto c = column(left);
    if (!c)
        return std::nullopt;

    std::optional<QString> inner;
    if (rightIsColumn) {
        if (p.comparisonModifier() != ComparisonModifier::Direct)
            return refuse(QStringLiteral("ANY and ALL against a key path"));
        const auto other = column(right);
        if (!other)
            return std::nullopt;
        // A to-many column has a value per related row, so a bare comparison has no single value
        // to test.
        if (c->isToMany() || other->isToMany())
            return refuse(QStringLiteral("a to-many key path needs ANY or ALL"));
        return columnWithColumn(*c, *other, op, options);
    }

    if (p.comparisonModifier() == ComparisonModifier::Direct) {
        if (c->isToMany())
            return refuse(QStringLiteral("a to-many key path needs ANY or ALL"));
        return columnWithConstant(*c, op, options, right);
    }

    // Tests one element. The text is used once in the wrappers below, so the parameters it
    // appended stay in order.
    inner = columnWithConstant(*c, op, options, right);
    if (!inner)
        return std::nullopt;
    const bool any = p.comparisonModifier() == ComparisonModifier::Any;
    if (c->isToMany()) {
        // Rows whose element is NULL are left out, so both modifiers skip them. ANY asks for one
        // row that passes; ALL asks that no row fails, and so is true for an empty collection.
        // Under ALL, a NULL from the inner test would hide a failing row, which is why it has to
        // be 0 or 1.
        const QString rows = QStringLiteral("SELECT 1 FROM %1 WHERE (%2) AND %3 IS NOT NULL AND ")
                                 .arg(c->toManyFrom, c->toManyWhere.isEmpty() ? QStringLiteral("1") : c->toManyWhere,
                                      c->expression);
        return any ? QStringLiteral("EXISTS (%1(%2))").arg(rows, *inner)
                   : QStringLiteral("NOT EXISTS (%1NOT (%2))").arg(rows, *inner);
    }
    // A to-one value is a collection of one element, nil of none.
    return any ? QStringLiteral("(%1 IS NOT NULL AND %2)").arg(c->expression, *inner)
               : QStringLiteral("(%1 IS NULL OR %2)").arg(c->expression, *inner);
}

// MATCHES, and LIKE with folding, call an SQL function. Plain LIKE becomes GLOB, which is
// case-sensitive. The other operators compare pieces of the text through SQLite's substr and
// instr.
std::optional<QString> Translation::textOperator(const SqlColumn &column, PredicateOperator op, quint32 options,
                                                 const QVariant &value)
{
    if (column.type != SqlColumnType::Text || valueKind(value) != ValueKind::String)
        return refuse(QStringLiteral("text operators need a Text column and a text"));
    const QString &e = column.expression;
    const quint32 folding = options & kFoldingOptions;

    if (op == PredicateOperator::Matches || (op == PredicateOperator::Like && folding)) {
        if (!m_functions)
            return refuse(QStringLiteral("MATCHES and LIKE with options need the SQL functions"));
        if (!isWellFormedText(value.toString()))
            return refuse(QStringLiteral("the pattern is not well-formed text"));
        const char *function = op == PredicateOperator::Matches ? "mirvo_matches" : "mirvo_like";
        // The pattern goes in as written, neither folded nor passed through the column's bind; the
        // function gets the options instead. It is appended in a statement of its own because the
        // options follow it in the text. No NULL guard is needed, as both functions return 0 for a
        // NULL column.
        const QString pattern = param(value);
        return QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(function), e, pattern, param(qint64(folding)));
    }

    const auto needle = bound(column, value, options);
    if (!needle)
        return std::nullopt;
    const QString text = needle->toString();
    if (op == PredicateOperator::Like)
        return QStringLiteral("(%1 IS NOT NULL AND %1 GLOB %2)").arg(e, param(globPattern(text)));

    // The empty text is never found (as in memory).
    if (text.isEmpty())
        return QStringLiteral("0");
    // Must run before the calls to param below, because the folding options stand to the left of
    // the other placeholders.
    const auto subject = compared(column, options);
    if (!subject)
        return std::nullopt;
    switch (op) {
    case PredicateOperator::BeginsWith: {
        // Appended separately so that the length comes before the text, whatever order the
        // arguments below are evaluated in.
        const QString length = param(codePointCount(text));
        return QStringLiteral("(%1 IS NOT NULL AND substr(%2, 1, %3) = %4)").arg(e, *subject, length, param(text));
    }
    case PredicateOperator::EndsWith: {
        // A negative start counts from the end, so for "ing" the last 3 characters are compared. A
        // shorter subject yields fewer characters and cannot equal the text.
        const QString length = param(codePointCount(text));
        return QStringLiteral("(%1 IS NOT NULL AND substr(%2, -%3) = %4)").arg(e, *subject, length, param(text));
    }
    default: // Contains
        return QStringLiteral("(%1 IS NOT NULL AND instr(%2, %3) > 0)").arg(e, *subject, param(text));
    }
}

// Writes the test of one column value against a constant or an aggregate of constants. The column
// is the left operand, so op must already be reversed if the source had it on the right.
std::optional<QString> Translation::columnWithConstant(const SqlColumn &column, PredicateOperator op,
                                                       quint32 options, const Expression &right)
{
    QVariant value;
    if (right.type() == Expression::Type::ConstantValue) {
        value = right.constantValue();
    } else if (right.type() == Expression::Type::Aggregate) {
        // The aggregate becomes a plain list, so BETWEEN and IN treat it like a constant list.
        QVariantList list;
        for (const Expression &element : right.collection()) {
            if (element.type() != Expression::Type::ConstantValue)
                return refuse(QStringLiteral("an aggregate of non-constants"));
            list.append(element.constantValue());
        }
        value = list;
    } else {
        return refuse(QStringLiteral("the right side is not a constant"));
    }
    const ValueKind kind = valueKind(value);
    const QString &e = column.expression;
    const bool scalar = kind != ValueKind::List && kind != ValueKind::Set && kind != ValueKind::Map;

    switch (op) {
    case PredicateOperator::EqualTo:
    case PredicateOperator::NotEqualTo: {
        const bool equal = op == PredicateOperator::EqualTo;
        // Nil needs no binding, so this works for each column type, Other included.
        if (kind == ValueKind::Nil)
            return QStringLiteral("%1 %2 NULL").arg(e, QLatin1String(equal ? "IS" : "IS NOT"));
        if (!scalar)
            return refuse(QStringLiteral("comparing a column with a collection"));
        const auto b = bound(column, value, options);
        if (!b)
            return std::nullopt;
        const auto subject = compared(column, options);
        if (!subject)
            return std::nullopt;
        // For a NULL column IS gives 0 and IS NOT gives 1, where = and != would give NULL.
        return QStringLiteral("%1 %2 %3").arg(*subject, QLatin1String(equal ? "IS" : "IS NOT"), param(*b));
    }
    case PredicateOperator::LessThan:
    case PredicateOperator::LessThanOrEqualTo:
    case PredicateOperator::GreaterThan:
    case PredicateOperator::GreaterThanOrEqualTo: {
        // No value is ordered against nil, so the answer is a constant 0 that a surrounding NOT
        // turns into 1.
        if (kind == ValueKind::Nil)
            return QStringLiteral("0");
        if (!scalar || column.type == SqlColumnType::Blob)
            return refuse(QStringLiteral("this value has no order in SQL"));
        const auto b = bound(column, value, options);
        if (!b)
            return std::nullopt;
        const auto subject = compared(column, options);
        if (!subject)
            return std::nullopt;
        // For a NULL column the guard is 0, and 0 AND NULL is 0, so the fragment can be negated.
        return QStringLiteral("(%1 IS NOT NULL AND %2 %3 %4)").arg(e, *subject, QLatin1String(orderingSql(op)), param(*b));
    }
    case PredicateOperator::Between: {
        // Both bounds are inclusive. Anything but a list of exactly two, or a nil bound, makes the
        // test false instead of refusing it.
        const QVariantList bounds = value.toList();
        if (kind != ValueKind::List || bounds.size() != 2)
            return QStringLiteral("0");
        if (valueKind(bounds[0]) == ValueKind::Nil || valueKind(bounds[1]) == ValueKind::Nil)
            return QStringLiteral("0");
        if (column.type == SqlColumnType::Blob)
            return refuse(QStringLiteral("this value has no order in SQL"));
        const auto low = bound(column, bounds[0], options);
        // The high bound is converted only if the low one was, so testing high covers both.
        const auto high = low ? bound(column, bounds[1], options) : std::nullopt;
        if (!high)
            return std::nullopt;
        const auto lowSubject = compared(column, options);
        if (!lowSubject)
            return std::nullopt;
        const QString lowParam = param(*low);
        // The column is written twice, so its folding options are appended twice: with [c] the
        // parameters are options, low, options, high. The inputs are those of the first call,
        // which succeeded, so this one has a value too.
        const QString highSubject = *compared(column, options);
        return QStringLiteral("(%1 IS NOT NULL AND %2 >= %3 AND %4 <= %5)")
            .arg(e, *lowSubject, lowParam, highSubject, param(*high));
    }
    case PredicateOperator::In: {
        if (kind != ValueKind::List && kind != ValueKind::Set)
            return refuse(QStringLiteral("IN needs a list or a set of constants"));
        // Nil is kept out of the list because x IN (NULL) gives NULL and never true. The values 1
        // and nil give (x IS NULL OR (x IS NOT NULL AND x IN (?))).
        bool withNil = false;
        // Collected before anything is appended, since the folding options must precede the values
        // among the parameters.
        QList<QVariant> values;
        for (const QVariant &element : collectionElements(value)) {
            const ValueKind elementKind = valueKind(element);
            if (elementKind == ValueKind::Nil) {
                withNil = true;
                continue;
            }
            if (elementKind == ValueKind::List || elementKind == ValueKind::Set || elementKind == ValueKind::Map)
                return refuse(QStringLiteral("IN over nested collections"));
            const auto b = bound(column, element, options);
            if (!b)
                return std::nullopt;
            values.append(*b);
        }
        QStringList alternatives;
        if (withNil)
            alternatives.append(QStringLiteral("%1 IS NULL").arg(e));
        if (!values.isEmpty()) {
            // Stops a long list before its placeholders are built. translate checks the total,
            // which also counts the options and other comparisons.
            if (values.size() > m_maxParameters)
                return refuse(QStringLiteral("too many values for IN"));
            const auto subject = compared(column, options);
            if (!subject)
                return std::nullopt;
            QStringList placeholders;
            for (const QVariant &v : values)
                placeholders.append(param(v));
            alternatives.append(
                QStringLiteral("(%1 IS NOT NULL AND %2 IN (%3))").arg(e, *subject, placeholders.join(QLatin1String(", "))));
        }
        // An empty collection holds nothing, so IN is false for each row.
        if (alternatives.isEmpty())
            return QStringLiteral("0");
        return alternatives.size() == 1 ? alternatives.front()
                                        : QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) + QLatin1Char(')');
    }
    case PredicateOperator::Contains:
        // Only a Text column can be searched for a substring; other types are refused even against
        // nil.
        if (column.type != SqlColumnType::Text)
            return refuse(QStringLiteral("CONTAINS on a collection"));
        [[fallthrough]];
    case PredicateOperator::BeginsWith:
    case PredicateOperator::EndsWith:
    case PredicateOperator::Like:
    case PredicateOperator::Matches:
        if (kind == ValueKind::Nil)
            return QStringLiteral("0");
        return textOperator(column, op, options, value);
    }
    return refuse(QStringLiteral("unknown operator"));
}

// Two columns can be tested for equality or order, Blobs for equality only. Two NULLs are equal
// under IS, while an ordering with NULL on either side gives 0.
std::optional<QString> Translation::columnWithColumn(const SqlColumn &a, const SqlColumn &b, PredicateOperator op,
                                                     quint32 options)
{
    if (a.type != b.type || a.type == SqlColumnType::Other)
        return refuse(QStringLiteral("columns of different types"));
    const bool equality = op == PredicateOperator::EqualTo || op == PredicateOperator::NotEqualTo;
    if (!equality && (!orderingSql(op) || a.type == SqlColumnType::Blob))
        return refuse(QStringLiteral("this operator between two columns"));
    // Left before right, since each call can append its folding options.
    const auto x = compared(a, options);
    const auto y = x ? compared(b, options) : std::nullopt;
    if (!y)
        return std::nullopt;
    if (equality)
        return QStringLiteral("%1 %2 %3").arg(*x, QLatin1String(op == PredicateOperator::EqualTo ? "IS" : "IS NOT"), *y);
    return QStringLiteral("(%1 IS NOT NULL AND %2 IS NOT NULL AND %3 %4 %5)")
        .arg(a.expression, b.expression, *x, QLatin1String(orderingSql(op)), *y);
}

// SQL functions ----------------------------------------------------------

QString argumentText(sqlite3_value *value)
{
    // The text is fetched before its size: sqlite3_value_text can convert the value, and the size
    // must be that of the converted text.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// Called as mirvo_fold(text, options). NULL stays NULL, so IS tests on the folded column still see
// a missing value.
void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const quint32 options = quint32(sqlite3_value_int64(argv[1]));
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    // A query compares every row's text, and nearly every name is ASCII:
    // folded from the row's bytes, without decoding and encoding it again.
    // ASCII has no marks, and folding its case lowers its letters.
    if (std::all_of(bytes, bytes + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Works on a copy because the argument's bytes belong to SQLite and must not be changed.
        // With [d] alone the copy is returned as it is.
        QVarLengthArray<char, 256> folded(bytes, bytes + size);
        if (options & kCaseInsensitiveOption)
            for (char &c : folded)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + ('a' - 'A'));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once this function returns.
        sqlite3_result_text(context, folded.constData(), size, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded = foldText(argumentText(argv[0]), options).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// Called as mirvo_like(text, pattern, options). A value that is not text on either side, NULL
// included, gives 0 and not NULL, so NOT over it gives 1.
void likeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int(context, likeMatches(argumentText(argv[0]), argumentText(argv[1]),
                                            quint32(sqlite3_value_int64(argv[2])))
                                    ? 1
                                    : 0);
}

void matchesFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 0);
        return;
    }
    // An empty result from regexMatches counts as no match, so the statement goes on instead of
    // failing.
    const auto matched = regexMatches(argumentText(argv[0]), argumentText(argv[1]), quint32(sqlite3_value_int64(argv[2])));
    sqlite3_result_int(context, matched.value_or(false) ? 1 : 0);
}

// Without a connection the message falls back to SQLite's general text for the code.
Error sqliteError(sqlite3 *db, int code)
{
    return Error(QStringLiteral("MirvoSQLiteErrorDomain"), code,
                 db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code)));
}

} // namespace

PredicateSqlTranslator::PredicateSqlTranslator(SqlColumnResolver resolver) : m_resolver(std::move(resolver)) { }

// Each call uses a fresh Translation, so nothing carries over between predicates. reason may be
// null and is written only on a refusal.
std::optional<SqlWhereClause> PredicateSqlTranslator::translate(const Predicate &predicate, QString *reason) const
{
    Translation t(m_resolver, m_functions, m_maxParameters);
    auto sql = t.predicate(predicate);
    // Many small comparisons can pass the limit without a long IN list, so the finished clause is
    // counted. Exactly m_maxParameters is still accepted.
    if (sql && t.parameters.size() > m_maxParameters) {
        t.reason = QStringLiteral("more than %1 parameters").arg(m_maxParameters);
        sql.reset();
    }
    if (!sql) {
        if (reason)
            *reason = t.reason;
        return std::nullopt;
    }
    return SqlWhereClause{*sql, std::move(t.parameters)};
}

// Rules for a column without its own bind. Each type takes one kind of value, and numbers only if
// they convert exactly, so rounding cannot make a comparison succeed. Callers deal with nil before
// they get here.
std::optional<QVariant> PredicateSqlTranslator::defaultBinding(SqlColumnType type, const QVariant &value)
{
    const ValueKind kind = valueKind(value);
    switch (type) {
    case SqlColumnType::Integer: {
        if (kind != ValueKind::Number)
            return std::nullopt;
        const auto d = exactDecimal(value);
        if (!d)
            return std::nullopt;
        // Converting back rejects fractions and values outside 64 bits: 3 binds, 2.5 does not.
        const auto i = d->toInt64();
        if (!i || Decimal(*i) != *d)
            return std::nullopt;
        return QVariant(qint64(*i));
    }
    case SqlColumnType::Real: {
        if (kind != ValueKind::Number)
            return std::nullopt;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // SQLite would bind NaN as NULL, which would change the meaning of the test.
            const double d = value.toDouble();
            return std::isnan(d) ? std::nullopt : std::optional<QVariant>(d);
        }
        const auto d = exactDecimal(value);
        if (!d || d->isNaN())
            return std::nullopt;
        // Other numbers must survive the trip to double and back. 9007199254740993 lies between
        // two doubles and is refused, while 9007199254740992 passes.
        const double x = d->toDouble();
        const auto back = exactDecimal(x);
        if (!back || *back != *d)
            return std::nullopt;
        return QVariant(x);
    }
    case SqlColumnType::Text:
        if (kind != ValueKind::String || !isWellFormedText(value.toString()))
            return std::nullopt;
        return QVariant(value.toString());
    case SqlColumnType::Blob:
        if (kind != ValueKind::Data)
            return std::nullopt;
        return QVariant(value.toByteArray());
    case SqlColumnType::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

// Functions belong to one connection, so each connection that runs such SQL needs this call. The
// argument counts 2, 3 and 3 must match the calls written by compared and textOperator. The first
// failure stops the chain and leaves earlier functions registered.
bool PredicateSqlTranslator::registerFunctions(sqlite3 *db, Error *error)
{
    // SQLITE_DETERMINISTIC promises that equal arguments give equal results, so these functions
    // must not come to depend on outside state.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "mirvo_fold", 2, flags, nullptr, foldFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "mirvo_like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "mirvo_matches", 3, flags, nullptr, matchesFunction, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, sqliteError(db, rc));
        return false;
    }
    return true;
}

// first is the index of this clause's first placeholder. SQLite counts from 1, so a clause that
// follows two other placeholders starts at 3. On failure the parameters already bound stay bound.
bool PredicateSqlTranslator::bindParameters(sqlite3_stmt *statement, const QVariantList &parameters, int first,
                                            Error *error)
{
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QVariant &v = parameters[i];
        const int index = first + int(i);
        // Stays in place for values that no case binds, such as a list, so they fail instead of
        // leaving the parameter NULL.
        int rc = SQLITE_MISMATCH;
        switch (valueKind(v)) {
        case ValueKind::Nil:
            rc = sqlite3_bind_null(statement, index);
            break;
        case ValueKind::Number:
            // A Decimal matches neither branch and fails as a mismatch. defaultBinding does not
            // return one, so a column's own bind has to convert it as well.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                rc = sqlite3_bind_double(statement, index, v.toDouble());
            else if (v.metaType() != QMetaType::fromType<Decimal>())
                rc = sqlite3_bind_int64(statement, index, v.toLongLong());
            break;
        case ValueKind::String: {
            // The buffer ends with this block, so SQLite must take its own copy.
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case ValueKind::Data: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            break;
        }
        if (rc != SQLITE_OK) {
            setError(error, sqliteError(sqlite3_db_handle(statement), rc));
            return false;
        }
    }
    return true;
}

} // namespace mirvo
