#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace mirvo {

// One side of a comparison: a constant, the evaluated object (SELF), a
// substitution variable ($NAME), a key path, or an aggregate ({a, b}).
// Immutable value type; copies share their data.
//
// A constant list (QVariantList, QStringList) is always held as an aggregate
// of constants, the form the format text {a, b} parses to, so that a list
// passed as an argument and the same list written in the text are one tree.
class Expression
{
public:
    // The numbers are those of the archived form of expressions.
    enum class Type {
        ConstantValue = 0,
        EvaluatedObject = 1,
        Variable = 2,
        KeyPath = 3,
        Aggregate = 14,
    };

    Expression(); // the constant nil

    static Expression constant(const QVariant &value);
    static Expression evaluatedObject();
    static Expression variable(const QString &name);
    // A dotted key path ("account.name"). Components should be identifiers
    // (letters, digits, "_", a leading "@"); others print as they are and do
    // not parse back.
    static Expression keyPath(const QString &keyPath);
    static Expression aggregate(QList<Expression> elements);

    Type type() const;
    bool isConstant() const { return type() == Type::ConstantValue; }

    // The constant's value (nil for other types).
    const QVariant &constantValue() const;
    // The variable's name without "$" (empty for other types).
    const QString &variable() const;
    // The dotted key path (empty for other types) and its components.
    const QString &keyPath() const;
    const QStringList &keys() const;
    // The elements of an aggregate (empty for other types).
    const QList<Expression> &collection() const;

    // The value for the object. A variable is read from `variables`; one that
    // is missing gives nil and its name in `unboundVariable`.
    QVariant evaluate(const QVariant &object, const QVariantMap &variables, QString *unboundVariable) const;

    // The expression with every variable named in `variables` replaced by a
    // constant of its value; other variables stay.
    Expression withSubstitutionVariables(const QVariantMap &variables) const;
    // Names of the variables the expression still holds, in order of appearance.
    void collectVariables(QStringList *names) const;

    // The expression as predicate format text (see Predicate for the forms).
    QString format() const;

    // Structural equality; constants compare as values (1, YES and 1.0 are
    // one number; see predicates::valuesEqual).
    friend bool operator==(const Expression &a, const Expression &b);

private:
    struct Data;
    explicit Expression(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> d;
};

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::Expression)
