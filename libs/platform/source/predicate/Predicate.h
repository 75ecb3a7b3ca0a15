#pragma once

#include "core/Error.h"
#include "predicate/Expression.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace mirvo {

class KeyValueCoding;

// The error domain of predicates; the user info carries the UTF-16 offset of
// a parse error under kPredicateErrorPositionKey.
inline constexpr auto kPredicateErrorDomain = "MirvoPredicateErrorDomain";
inline constexpr auto kPredicateErrorPositionKey = "MirvoPredicateErrorPosition";

enum PredicateErrorCode {
    PredicateSyntaxError = 1,       // the text is not a predicate
    PredicateMissingArgument = 2,   // more % specifiers than arguments
    PredicateBadArgument = 3,       // an argument of the wrong type for its specifier
    PredicateNestingTooDeep = 4,    // more than Predicate::kMaxNestingDepth levels
    PredicateTextTooLong = 5,       // more than Predicate::kMaxFormatLength characters
    PredicateInvalidRegularExpression = 6, // a constant MATCHES pattern that does not compile
    PredicateUnboundVariable = 7,   // evaluation met a $VARIABLE without a value
};

// The numbers are those of the archived form of comparison predicates.
enum class PredicateOperator {
    LessThan = 0,
    LessThanOrEqualTo = 1,
    GreaterThan = 2,
    GreaterThanOrEqualTo = 3,
    EqualTo = 4,
    NotEqualTo = 5,
    Matches = 6,
    Like = 7,
    BeginsWith = 8,
    EndsWith = 9,
    In = 10,
    Contains = 99,
    Between = 100,
};

enum class ComparisonModifier {
    Direct = 0,
    All = 1,
    Any = 2,
};

// Option bits of a comparison. Other bits are kept as given (and printed),
// but do not change evaluation; the name-equality predicate uses 0x81.
enum ComparisonOption : quint32 {
    CaseInsensitiveComparison = 0x1,      // [c]
    DiacriticInsensitiveComparison = 0x2, // [d]
    NormalizedComparison = 0x4,           // [n]
    LocaleSensitiveComparison = 0x8,      // [l]
};

enum class CompoundType {
    Not = 0,
    And = 1,
    Or = 2,
};

// A predicate tree: TRUEPREDICATE, FALSEPREDICATE, a comparison of two
// expressions, or a compound (AND, OR, NOT) of predicates. Immutable value
// type; copies share their data, and one tree may be evaluated on several
// threads at once. A default-constructed Predicate is null ("no
// predicate"), which is also what a failed parse answers. Trees from parse()
// are at most kMaxNestingDepth deep; evaluation and printing recurse, so
// trees built in code should stay within a similar depth.
//
// Format text, as parse() reads it. Keywords in any letter case.
//   predicate  := or
//   or         := and (("OR" | "||") and)*
//   and        := unary (("AND" | "&&") unary)*          AND binds tighter
//   unary      := ("NOT" | "!") unary | "(" or ")" | "TRUEPREDICATE"
//               | "FALSEPREDICATE" | comparison
//   comparison := [ANY | SOME | ALL | NONE] expr operator ["[" options "]"] expr
//   operator   := == = != <> < <= =< > >= => BEGINSWITH ENDSWITH CONTAINS
//                 LIKE MATCHES IN BETWEEN
//   options    := letters of c d n l, optionally "," and a number of
//                 further bits ("[c,128]"), or only a number
//   expr       := key path (a.b.c; "#" escapes a reserved word; SELF.a is a)
//               | SELF | $VARIABLE | nil | NULL | YES | NO | TRUE | FALSE
//               | number (123, -4.5, 1e3, 0x1F, 0o17, 0b101) | "text" | 'text'
//               | { expr, ... } | CAST(constant, "type")
//               | %@ %K %d %i %u %ld %lld %lu %llu %f %lf %g %e %s (arguments)
// ANY and SOME are one modifier; NONE p is NOT (ANY p). Integer literals are
// qint64 (Decimal beyond), literals with a point or an exponent are Decimal
// (double beyond the Decimal range). YES/TRUE and NO/FALSE are booleans.
// Strings take the escapes \" \' \\ \n \r \t \0 \a \b \f \v \xHH \uHHHH.
// LIKE takes * (any run) and ? (one character); a backslash makes either
// literal. MATCHES is an ICU regular expression over the whole text.
//
// Canonical format text (predicateFormat), one text per tree:
//  - comparisons as "left OP right" with "==", "!=", "<", "<=", ">", ">=" or
//    the operator's word in capitals, options after it ("==[c]", "LIKE[cd]",
//    "==[c,128]"), the modifier before ("ANY a IN $S", "ALL a > 1");
//  - AND and OR join their members with " AND " / " OR ", a member that is
//    itself a compound in parentheses: "hidden == 0 OR hidden == nil",
//    "parentAccount == nil AND (hidden == 0 OR hidden == nil)";
//  - "NOT x", with parentheses when x is a compound;
//  - key paths bare, "$NAME", "SELF", "nil";
//  - YES and NO as 1 and 0, numbers as their shortest exact text, strings in
//    double quotes; dates as CAST(<seconds since 2001-01-01 UTC>, "NSDate"),
//    data as CAST("<base64>", "NSData"), URLs as CAST("…", "NSURL"), sets as
//    CAST({…}, "NSSet"), dictionaries as CAST({key, value, …}, "NSDictionary"),
//    not-a-number as CAST("NaN", "NSDecimalNumber"); lists as {a, b};
//  - an object as its predicateDescription(), which does not parse back.
// parse(p.predicateFormat()) == p.normalized() for every tree without object
// constants: normalized() is the tree itself except that an AND or OR with no
// member prints (and normalises) as TRUEPREDICATE / FALSEPREDICATE, one with a
// single member as that member, and NOT over several members as NOT of their
// AND. Trees differ in text exactly when they differ in structure.
class Predicate
{
public:
    enum class Kind { Null, True, False, Comparison, Compound };

    static constexpr int kMaxNestingDepth = 100;
    static constexpr qsizetype kMaxFormatLength = 1 << 20;

    Predicate() = default;

    // Reads the format text, binding the % arguments in order. On failure
    // answers a null predicate and the error (with the position).
    static Predicate parse(const QString &format, const QVariantList &arguments = {}, Error *error = nullptr);

    static Predicate truePredicate();
    static Predicate falsePredicate();
    static Predicate comparison(const Expression &left, const Expression &right, PredicateOperator op,
                                ComparisonModifier modifier = ComparisonModifier::Direct, quint32 options = 0);
    static Predicate compound(CompoundType type, QList<Predicate> subpredicates);
    static Predicate andPredicate(QList<Predicate> subpredicates);
    static Predicate orPredicate(QList<Predicate> subpredicates);
    static Predicate notPredicate(const Predicate &subpredicate);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }

    // Comparison parts (defaults for other kinds).
    const Expression &leftExpression() const;
    const Expression &rightExpression() const;
    PredicateOperator operatorType() const;
    ComparisonModifier comparisonModifier() const;
    quint32 options() const;

    // Compound parts (defaults for other kinds).
    CompoundType compoundType() const;
    const QList<Predicate> &subpredicates() const;

    // The canonical format text; empty for a null predicate.
    QString predicateFormat() const;

    // A new tree with each variable named in the map replaced by a constant
    // of its value (a list becomes an aggregate). Variables not in the map
    // stay variables: evaluating them later fails with
    // PredicateUnboundVariable, and variableNames() lists them.
    Predicate withSubstitutionVariables(const QVariantMap &variables) const;
    QStringList variableNames() const;

    Predicate normalized() const;

    // Whether the object satisfies the predicate. The object is any value key
    // paths read (see valueForKeyPath): an ObjectReference, a dictionary, a
    // list... Variables are read from `variables`; when evaluation reaches a
    // variable without a value, the whole evaluation is false with
    // PredicateUnboundVariable. A null predicate is satisfied by everything.
    //
    // Semantics: nil equals only nil, and every ordering against nil (or
    // between values of different kinds) is false; numbers compare by value
    // across types; [c] and [d] fold texts (locale/TextFolding) and apply to
    // texts only; BEGINSWITH, ENDSWITH and CONTAINS never find the empty
    // text; CONTAINS with a collection on the left and IN with one on the
    // right test membership, IN with a text on the right tests for a
    // substring; BETWEEN takes {low, high}, both ends included. ANY and ALL
    // apply the comparison to each element of the left value (nil is the
    // empty collection, a single value a one-element one): ANY over no
    // element is false, ALL over no element true.
    bool evaluate(const QVariant &object, Error *error = nullptr) const;
    bool evaluate(const QVariant &object, const QVariantMap &variables, Error *error = nullptr) const;
    bool evaluate(const KeyValueCoding &object, Error *error = nullptr) const;

    // Structural equality (constants as values; see Expression).
    friend bool operator==(const Predicate &a, const Predicate &b);

    struct Node; // the shared data, defined with the implementation

private:
    explicit Predicate(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> d;
};

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::Predicate)
