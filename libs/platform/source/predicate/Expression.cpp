/*
 * Implements the operands of predicates as immutable values: constants, the evaluated object,
 * variables, key paths and aggregates of further expressions. The factory functions fill a Data
 * record and then share it as const, so copying an expression copies only a pointer, and
 * substitution builds new expressions instead of changing existing ones. Evaluation, substitution,
 * variable collection, formatting and equality each branch on the type and recurse into the
 * elements of an aggregate.
 */
#include "predicate/Expression.h"

#include "predicate/PredicateSyntax.h"
#include "predicate/PredicateValues.h"

namespace mirvo {

struct Expression::Data
{
    // Decides which of the fields below are meaningful; the others keep their empty defaults,
    // which the accessors rely on.
    Type type = Type::ConstantValue;
    QVariant value;       // constant
    QString name;         // variable name or dotted key path
    QStringList keys;     // key path components
    QList<Expression> elements; // aggregate
};

// A default expression is the nil constant. All of them share one record, so creating one
// allocates nothing after the first.
Expression::Expression()
    : d([] {
          static const auto nil = std::make_shared<const Data>();
          return nil;
      }())
{
}

Expression::Expression(std::shared_ptr<const Data> data) : d(std::move(data)) { }

Expression Expression::constant(const QVariant &value)
{
    // Lists never stay constants: they become aggregates, element by element and at any depth. A
    // list of 1 and the list (2, 3) gives an aggregate with a constant and a nested aggregate, so
    // it has the same structure as one assembled through aggregate().
    if (predicates::valueKind(value) == predicates::ValueKind::List) {
        QList<Expression> elements;
        const QVariantList list = value.toList();
        elements.reserve(list.size());
        for (const QVariant &element : list)
            elements.append(constant(element));
        return aggregate(std::move(elements));
    }
    if (predicates::valueKind(value) == predicates::ValueKind::Nil)
        return Expression();
    auto data = std::make_shared<Data>();
    data->value = value;
    return Expression(std::move(data));
}

// All expressions for the evaluated object share this one record, as they carry no data of their
// own.
Expression Expression::evaluatedObject()
{
    static const Expression self = [] {
        auto data = std::make_shared<Data>();
        data->type = Type::EvaluatedObject;
        return Expression(std::move(data));
    }();
    return self;
}

Expression Expression::variable(const QString &name)
{
    auto data = std::make_shared<Data>();
    data->type = Type::Variable;
    data->name = name;
    return Expression(std::move(data));
}

Expression Expression::keyPath(const QString &keyPath)
{
    auto data = std::make_shared<Data>();
    data->type = Type::KeyPath;
    data->name = keyPath;
    // Empty components are kept: "a.b" gives two keys, "a..b" three, with an empty one in the
    // middle.
    data->keys = keyPath.split(QLatin1Char('.'));
    return Expression(std::move(data));
}

Expression Expression::aggregate(QList<Expression> elements)
{
    auto data = std::make_shared<Data>();
    data->type = Type::Aggregate;
    data->elements = std::move(elements);
    return Expression(std::move(data));
}

Expression::Type Expression::type() const
{
    return d->type;
}

// For every type other than a constant this is an invalid QVariant, the same as for the nil
// constant, so check type() to tell them apart.
const QVariant &Expression::constantValue() const
{
    return d->value;
}

// Variables and key paths share the name field, so the type is checked before it is returned. The
// static empty string gives the returned reference something lasting to refer to.
const QString &Expression::variable() const
{
    static const QString none;
    return d->type == Type::Variable ? d->name : none;
}

const QString &Expression::keyPath() const
{
    static const QString none;
    return d->type == Type::KeyPath ? d->name : none;
}

const QStringList &Expression::keys() const
{
    return d->keys;
}

const QList<Expression> &Expression::collection() const
{
    return d->elements;
}

// Passes the same object and variables down to the elements of an aggregate. An unbound variable
// does not stop evaluation: it yields an invalid QVariant, and its name is reported through
// unboundVariable if the caller passed one.
QVariant Expression::evaluate(const QVariant &object, const QVariantMap &variables, QString *unboundVariable) const
{
    switch (d->type) {
    case Type::ConstantValue:
        return d->value;
    case Type::EvaluatedObject:
        return object;
    case Type::KeyPath:
        return predicates::valueForKeys(object, d->keys);
    case Type::Variable: {
        const auto it = variables.constFind(d->name);
        if (it == variables.cend()) {
            // Only the first missing name is kept: for {$a, $b} with neither bound, the result is
            // "a". The caller must pass in an empty string, or nothing is recorded. A variable
            // bound to a null value counts as bound.
            if (unboundVariable && unboundVariable->isEmpty())
                *unboundVariable = d->name;
            return {};
        }
        return it.value();
    }
    case Type::Aggregate: {
        QVariantList values;
        values.reserve(d->elements.size());
        for (const Expression &element : d->elements)
            values.append(element.evaluate(object, variables, unboundVariable));
        return values;
    }
    }
    return {};
}

// Unbound variables stay in place, so bindings can be supplied in several rounds. A value that is
// a list turns into an aggregate, because it goes through constant().
Expression Expression::withSubstitutionVariables(const QVariantMap &variables) const
{
    switch (d->type) {
    case Type::Variable: {
        const auto it = variables.constFind(d->name);
        return it == variables.cend() ? *this : constant(it.value());
    }
    case Type::Aggregate: {
        QList<Expression> elements;
        elements.reserve(d->elements.size());
        for (const Expression &element : d->elements)
            elements.append(element.withSubstitutionVariables(variables));
        return aggregate(std::move(elements));
    }
    default:
        return *this;
    }
}

// Appends to the caller's list, which must not be null, in order of first appearance and without
// duplicates: {$a, $b, $a} adds "a" and "b". Names already in the list are kept, so one list can
// gather the variables of several expressions.
void Expression::collectVariables(QStringList *names) const
{
    if (d->type == Type::Variable) {
        if (!names->contains(d->name))
            names->append(d->name);
    } else if (d->type == Type::Aggregate) {
        for (const Expression &element : d->elements)
            element.collectVariables(names);
    }
}

// Nested aggregates keep their braces: a variable a followed by an aggregate holding the evaluated
// object gives "{$a, {SELF}}".
QString Expression::format() const
{
    switch (d->type) {
    case Type::ConstantValue:
        return predicates::formattedConstant(d->value);
    case Type::EvaluatedObject:
        return QStringLiteral("SELF");
    case Type::Variable:
        return QLatin1Char('$') + d->name;
    case Type::KeyPath:
        return predicates::formattedKeyPath(d->keys);
    case Type::Aggregate: {
        QStringList parts;
        parts.reserve(d->elements.size());
        for (const Expression &element : d->elements)
            parts.append(element.format());
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

bool operator==(const Expression &a, const Expression &b)
{
    // Copies share their record, so they are equal without looking into it.
    if (a.d == b.d)
        return true;
    if (a.d->type != b.d->type)
        return false;
    switch (a.d->type) {
    case Expression::Type::ConstantValue:
        return predicates::valuesEqual(a.d->value, b.d->value);
    case Expression::Type::EvaluatedObject:
        return true;
    case Expression::Type::Variable:
    case Expression::Type::KeyPath:
        // The keys of a key path are always split from its name, so comparing the name is enough.
        return a.d->name == b.d->name;
    case Expression::Type::Aggregate:
        // Compares element by element through this same operator, so order and number matter: {$a,
        // $b} differs from {$b, $a}.
        return a.d->elements == b.d->elements;
    }
    return false;
}

} // namespace mirvo
