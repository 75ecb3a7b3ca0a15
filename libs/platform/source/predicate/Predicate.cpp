/*
 * Builds, prints, rewrites, compares and evaluates predicate trees. A Predicate holds a shared
 * pointer to a constant Node, so copies share one tree and rewriting builds new nodes; without a
 * node it is of kind Null, which evaluates to true. Evaluation descends through evaluateNode with
 * a single Evaluation that records an unbound variable; once that is set the walk stops, and
 * evaluate turns it into an error. Printing and normalized both start with effective, which strips
 * AND and OR compounds of one or no member.
 */
#include "predicate/Predicate.h"

#include "predicate/KeyValueCoding.h"
#include "predicate/PredicateParser.h"
#include "predicate/PredicateStringMatching.h"
#include "predicate/PredicateValues.h"

namespace mirvo {

// One struct serves all kinds. The fields that do not belong to the kind keep these defaults, and
// the accessors hand them out as they are, so callers have to look at kind() first.
struct Predicate::Node
{
    Kind kind = Kind::Null;
    // Comparison
    Expression left;
    Expression right;
    PredicateOperator op = PredicateOperator::EqualTo;
    ComparisonModifier modifier = ComparisonModifier::Direct;
    quint32 options = 0;
    // Compound
    CompoundType compound = CompoundType::And;
    QList<Predicate> subpredicates;
};

namespace {

using namespace predicates;

// Stands in for the missing node of a Null predicate. It has to be static because the accessors
// return references into it.
const Predicate::Node &nullNode()
{
    static const Predicate::Node node;
    return node;
}

QString operatorText(PredicateOperator op)
{
    switch (op) {
    case PredicateOperator::LessThan:
        return QStringLiteral("<");
    case PredicateOperator::LessThanOrEqualTo:
        return QStringLiteral("<=");
    case PredicateOperator::GreaterThan:
        return QStringLiteral(">");
    case PredicateOperator::GreaterThanOrEqualTo:
        return QStringLiteral(">=");
    case PredicateOperator::EqualTo:
        return QStringLiteral("==");
    case PredicateOperator::NotEqualTo:
        return QStringLiteral("!=");
    case PredicateOperator::Matches:
        return QStringLiteral("MATCHES");
    case PredicateOperator::Like:
        return QStringLiteral("LIKE");
    case PredicateOperator::BeginsWith:
        return QStringLiteral("BEGINSWITH");
    case PredicateOperator::EndsWith:
        return QStringLiteral("ENDSWITH");
    case PredicateOperator::In:
        return QStringLiteral("IN");
    case PredicateOperator::Contains:
        return QStringLiteral("CONTAINS");
    case PredicateOperator::Between:
        return QStringLiteral("BETWEEN");
    }
    return {};
}

// Prints the known options as letters in the fixed order c, d, n, l, so equal options give equal
// text. Bits above the low four follow as one decimal number: a rest of 16 after the letter c
// gives "[c,16]", and alone it gives "[16]".
QString optionsText(quint32 options)
{
    if (options == 0)
        return {};
    QString letters;
    if (options & CaseInsensitiveComparison)
        letters += QLatin1Char('c');
    if (options & DiacriticInsensitiveComparison)
        letters += QLatin1Char('d');
    if (options & NormalizedComparison)
        letters += QLatin1Char('n');
    if (options & LocaleSensitiveComparison)
        letters += QLatin1Char('l');
    const quint32 rest = options & ~quint32(0xF);
    if (rest != 0) {
        if (!letters.isEmpty())
            letters += QLatin1Char(',');
        letters += QString::number(rest);
    }
    return QLatin1Char('[') + letters + QLatin1Char(']');
}

// The predicate a degenerate compound stands for, as it prints and parses.
Predicate effective(const Predicate &p)
{
    // The argument keeps the whole tree alive while current is reassigned from a list inside its
    // own node.
    Predicate current = p;
    // Peels one level per round: OR[AND[x]] becomes AND[x] and then x. NOT ends the loop because
    // dropping it would turn the result around.
    while (current.kind() == Predicate::Kind::Compound && current.compoundType() != CompoundType::Not) {
        const auto &subs = current.subpredicates();
        // An empty AND holds and an empty OR does not, the same answers evaluateNode gives.
        if (subs.isEmpty())
            return current.compoundType() == CompoundType::And ? Predicate::truePredicate()
                                                               : Predicate::falsePredicate();
        if (subs.size() > 1)
            break;
        current = subs.front();
    }
    return current;
}

QString formatPredicate(const Predicate &p);

QString formatMember(const Predicate &member)
{
    // NOT binds tighter than AND and OR, so only those need parentheses.
    const Predicate e = effective(member);
    const QString text = formatPredicate(e);
    const bool grouped = e.kind() == Predicate::Kind::Compound && e.compoundType() != CompoundType::Not;
    return grouped ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

QString formatPredicate(const Predicate &p)
{
    const Predicate e = effective(p);
    switch (e.kind()) {
    case Predicate::Kind::Null:
        return {};
    case Predicate::Kind::True:
        return QStringLiteral("TRUEPREDICATE");
    case Predicate::Kind::False:
        return QStringLiteral("FALSEPREDICATE");
    case Predicate::Kind::Comparison: {
        QString text;
        if (e.comparisonModifier() == ComparisonModifier::Any)
            text = QStringLiteral("ANY ");
        else if (e.comparisonModifier() == ComparisonModifier::All)
            text = QStringLiteral("ALL ");
        text += e.leftExpression().format();
        text += QLatin1Char(' ') + operatorText(e.operatorType()) + optionsText(e.options()) + QLatin1Char(' ');
        text += e.rightExpression().format();
        return text;
    }
    case Predicate::Kind::Compound:
        break;
    }
    const auto &subs = e.subpredicates();
    if (e.compoundType() == CompoundType::Not) {
        // NOT negates the AND of its members. With no members that AND is true, so the text has to
        // say NOT of true.
        if (subs.isEmpty())
            return QStringLiteral("NOT TRUEPREDICATE");
        // Several members are wrapped in an AND, which formatMember puts in parentheses: NOT[a, b]
        // prints as "NOT (a AND b)".
        return QStringLiteral("NOT ") + formatMember(subs.size() == 1 ? subs.front() : Predicate::andPredicate(subs));
    }
    const QString separator = e.compoundType() == CompoundType::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QString text;
    for (qsizetype i = 0; i < subs.size(); ++i) {
        if (i > 0)
            text += separator;
        text += formatMember(subs[i]);
    }
    return text;
}

// Evaluation ------------------------------------------------------------

struct Evaluation
{
    // Held by reference, so the map has to outlive the evaluation.
    const QVariantMap &variables;
    // Empty as long as each variable read so far had a value. A false result means nothing until
    // this has been checked.
    QString unbound;
};

bool isText(const QVariant &v)
{
    return valueKind(v) == ValueKind::String;
}

bool memberOf(const QVariant &value, const QVariant &collection, quint32 options)
{
    for (const QVariant &element : collectionElements(collection)) {
        if (valuesEqual(value, element, options))
            return true;
    }
    return false;
}

// Without an order between the two values the test fails whichever operator asked, so both < and
// >= can be false for the same pair.
bool ordered(const QVariant &l, const QVariant &r, quint32 options, bool (*test)(int))
{
    const auto order = compareValues(l, r, options);
    return order && test(*order);
}

bool compareOne(const QVariant &l, const QVariant &r, PredicateOperator op, quint32 options)
{
    switch (op) {
    case PredicateOperator::EqualTo:
        return valuesEqual(l, r, options);
    case PredicateOperator::NotEqualTo:
        // The plain negation of EqualTo, so unlike the ordering operators it holds for values that
        // cannot be ordered.
        return !valuesEqual(l, r, options);
    case PredicateOperator::LessThan:
        return ordered(l, r, options, [](int o) { return o < 0; });
    case PredicateOperator::LessThanOrEqualTo:
        return ordered(l, r, options, [](int o) { return o <= 0; });
    case PredicateOperator::GreaterThan:
        return ordered(l, r, options, [](int o) { return o > 0; });
    case PredicateOperator::GreaterThanOrEqualTo:
        return ordered(l, r, options, [](int o) { return o >= 0; });
    case PredicateOperator::BeginsWith:
        return isText(l) && isText(r) && textBeginsWith(l.toString(), r.toString(), options);
    case PredicateOperator::EndsWith:
        return isText(l) && isText(r) && textEndsWith(l.toString(), r.toString(), options);
    case PredicateOperator::Like:
        return isText(l) && isText(r) && likeMatches(l.toString(), r.toString(), options);
    case PredicateOperator::Matches:
        // A match that gives no result counts as false and raises no error here.
        return isText(l) && isText(r) && regexMatches(l.toString(), r.toString(), options).value_or(false);
    case PredicateOperator::Contains:
        // On a collection or a map this is membership, on two texts it is a substring test. In
        // does the same with the sides swapped, so the options reach memberOf and textContains
        // alike.
        if (isCollection(valueKind(l)) || valueKind(l) == ValueKind::Map)
            return memberOf(r, l, options);
        return isText(l) && isText(r) && textContains(l.toString(), r.toString(), options);
    case PredicateOperator::In:
        if (isCollection(valueKind(r)) || valueKind(r) == ValueKind::Map)
            return memberOf(l, r, options);
        return isText(l) && isText(r) && textContains(r.toString(), l.toString(), options);
    case PredicateOperator::Between: {
        if (valueKind(r) != ValueKind::List)
            return false;
        const QVariantList bounds = r.toList();
        // Needs a list of exactly two bounds, the lower one first. Both ends are included: 1 and
        // 10 lie between {1, 10}, whereas {10, 1} matches no number.
        if (bounds.size() != 2)
            return false;
        return ordered(l, bounds[0], options, [](int o) { return o >= 0; })
            && ordered(l, bounds[1], options, [](int o) { return o <= 0; });
    }
    }
    return false;
}

bool evaluateNode(const Predicate &p, const QVariant &object, Evaluation &ev);

bool evaluateComparison(const Predicate &p, const QVariant &object, Evaluation &ev)
{
    const QVariant l = p.leftExpression().evaluate(object, ev.variables, &ev.unbound);
    const QVariant r = p.rightExpression().evaluate(object, ev.variables, &ev.unbound);
    // Checked before comparing, since the nil of an unbound variable could otherwise satisfy an
    // operator such as !=.
    if (!ev.unbound.isEmpty())
        return false;
    const quint32 options = p.options();
    if (p.comparisonModifier() == ComparisonModifier::Direct)
        return compareOne(l, r, p.operatorType(), options);

    // ANY and ALL range over the left side only. A single value counts as a collection of one and
    // nil as an empty one, for which ANY is false and ALL is true.
    QVariantList elements;
    const ValueKind kind = valueKind(l);
    if (isCollection(kind))
        elements = collectionElements(l);
    else if (kind != ValueKind::Nil)
        elements.append(l);
    const bool any = p.comparisonModifier() == ComparisonModifier::Any;
    for (const QVariant &element : elements) {
        // The first result that settles the matter ends the loop: a true one for ANY, a false one
        // for ALL. With {3, 5} > 4, ALL stops at 3 and answers false, while ANY goes on to 5 and
        // answers true.
        if (compareOne(element, r, p.operatorType(), options) == any)
            return any;
    }
    return !any;
}

// Stops at the first false member. Variables in the members after it are not read, so one that is
// unbound there goes unreported. An empty list gives true.
bool evaluateAll(const QList<Predicate> &subs, const QVariant &object, Evaluation &ev)
{
    for (const Predicate &sub : subs) {
        if (!evaluateNode(sub, object, ev))
            return false;
    }
    return true;
}

bool evaluateNode(const Predicate &p, const QVariant &object, Evaluation &ev)
{
    switch (p.kind()) {
    case Predicate::Kind::Null:
    case Predicate::Kind::True:
        return true;
    case Predicate::Kind::False:
        return false;
    case Predicate::Kind::Comparison:
        return evaluateComparison(p, object, ev);
    case Predicate::Kind::Compound:
        break;
    }
    const auto &subs = p.subpredicates();
    switch (p.compoundType()) {
    case CompoundType::And:
        return evaluateAll(subs, object, ev);
    case CompoundType::Or:
        for (const Predicate &sub : subs) {
            if (evaluateNode(sub, object, ev))
                return ev.unbound.isEmpty();
            // A false member may only mean that a variable was unbound. Going on could let a later
            // member answer true and hide that.
            if (!ev.unbound.isEmpty())
                return false;
        }
        return false;
    case CompoundType::Not: {
        const bool inner = evaluateAll(subs, object, ev);
        // An unbound variable makes the inner result false, and negating that would give true; the
        // check keeps the failure false on its way up.
        return ev.unbound.isEmpty() && !inner;
    }
    }
    return false;
}

} // namespace

Predicate::Predicate(std::shared_ptr<const Node> node) : d(std::move(node)) { }

Predicate Predicate::parse(const QString &format, const QVariantList &arguments, Error *error)
{
    return PredicateParser(format, arguments).parse(error);
}

Predicate Predicate::truePredicate()
{
    // Built once and shared by all callers, which works because a node is not changed after it has
    // been wrapped.
    static const Predicate p = [] {
        auto node = std::make_shared<Node>();
        node->kind = Kind::True;
        return Predicate(std::move(node));
    }();
    return p;
}

Predicate Predicate::falsePredicate()
{
    static const Predicate p = [] {
        auto node = std::make_shared<Node>();
        node->kind = Kind::False;
        return Predicate(std::move(node));
    }();
    return p;
}

Predicate Predicate::comparison(const Expression &left, const Expression &right, PredicateOperator op,
                                ComparisonModifier modifier, quint32 options)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Comparison;
    node->left = left;
    node->right = right;
    node->op = op;
    node->modifier = modifier;
    node->options = options;
    return Predicate(std::move(node));
}

// Takes any number of members without simplifying. Degenerate compounds are kept as they are, and
// effective deals with them when printing or normalizing.
Predicate Predicate::compound(CompoundType type, QList<Predicate> subpredicates)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Compound;
    node->compound = type;
    node->subpredicates = std::move(subpredicates);
    return Predicate(std::move(node));
}

Predicate Predicate::andPredicate(QList<Predicate> subpredicates)
{
    return compound(CompoundType::And, std::move(subpredicates));
}

Predicate Predicate::orPredicate(QList<Predicate> subpredicates)
{
    return compound(CompoundType::Or, std::move(subpredicates));
}

Predicate Predicate::notPredicate(const Predicate &subpredicate)
{
    return compound(CompoundType::Not, {subpredicate});
}

Predicate::Kind Predicate::kind() const
{
    return d ? d->kind : Kind::Null;
}

const Expression &Predicate::leftExpression() const
{
    return (d ? *d : nullNode()).left;
}

const Expression &Predicate::rightExpression() const
{
    return (d ? *d : nullNode()).right;
}

PredicateOperator Predicate::operatorType() const
{
    return (d ? *d : nullNode()).op;
}

ComparisonModifier Predicate::comparisonModifier() const
{
    return (d ? *d : nullNode()).modifier;
}

quint32 Predicate::options() const
{
    return (d ? *d : nullNode()).options;
}

CompoundType Predicate::compoundType() const
{
    return (d ? *d : nullNode()).compound;
}

const QList<Predicate> &Predicate::subpredicates() const
{
    return (d ? *d : nullNode()).subpredicates;
}

QString Predicate::predicateFormat() const
{
    return formatPredicate(*this);
}

// Rebuilds the compounds and comparisons on the way and leaves this predicate as it was. Variables
// not named in the map stay, so substitution can be done in several rounds.
Predicate Predicate::withSubstitutionVariables(const QVariantMap &variables) const
{
    switch (kind()) {
    case Kind::Comparison:
        // Reading d directly is fine in these two cases, because a predicate without a node has
        // the kind Null.
        return comparison(d->left.withSubstitutionVariables(variables),
                          d->right.withSubstitutionVariables(variables), d->op, d->modifier, d->options);
    case Kind::Compound: {
        QList<Predicate> subs;
        subs.reserve(d->subpredicates.size());
        for (const Predicate &sub : d->subpredicates)
            subs.append(sub.withSubstitutionVariables(variables));
        return compound(d->compound, std::move(subs));
    }
    default:
        return *this;
    }
}

QStringList Predicate::variableNames() const
{
    QStringList names;
    // A lambda cannot name itself, so it is handed itself as an argument to recurse. Members are
    // visited in order and the left side before the right, which keeps the names in order of
    // appearance.
    const auto collect = [&names](const Predicate &p, const auto &self) -> void {
        if (p.kind() == Kind::Comparison) {
            p.leftExpression().collectVariables(&names);
            p.rightExpression().collectVariables(&names);
        } else if (p.kind() == Kind::Compound) {
            for (const Predicate &sub : p.subpredicates())
                self(sub, self);
        }
    };
    collect(*this, collect);
    return names;
}

// Gives the tree the shape its text has, so that trees differing only in degenerate compounds can
// be compared with ==: OR[AND[x]] becomes x. Nested compounds of the same type are not merged, and
// AND[a, AND[b, c]] keeps both levels.
Predicate Predicate::normalized() const
{
    const Predicate e = effective(*this);
    if (e.kind() != Kind::Compound)
        return e;
    QList<Predicate> subs;
    if (e.compoundType() == CompoundType::Not) {
        const auto &members = e.subpredicates();
        if (members.isEmpty())
            return notPredicate(truePredicate());
        // A NOT ends up with exactly one member: NOT[a, b] becomes NOT[AND[a, b]], just as
        // formatPredicate prints it.
        return notPredicate(members.size() == 1 ? members.front().normalized() : andPredicate(members).normalized());
    }
    subs.reserve(e.subpredicates().size());
    for (const Predicate &sub : e.subpredicates())
        subs.append(sub.normalized());
    return compound(e.compoundType(), std::move(subs));
}

bool Predicate::evaluate(const QVariant &object, Error *error) const
{
    return evaluate(object, QVariantMap(), error);
}

// False can mean that the predicate does not hold or that a variable was unbound; only the error
// tells the two apart. It is set in the second case alone.
bool Predicate::evaluate(const QVariant &object, const QVariantMap &variables, Error *error) const
{
    Evaluation ev{variables, {}};
    const bool result = evaluateNode(*this, object, ev);
    if (!ev.unbound.isEmpty()) {
        setError(error, Error(QString::fromLatin1(kPredicateErrorDomain), PredicateUnboundVariable,
                              QStringLiteral("No value for the variable \"%1\".").arg(ev.unbound)));
        return false;
    }
    return result;
}

bool Predicate::evaluate(const KeyValueCoding &object, Error *error) const
{
    return evaluate(ObjectReference::toVariant(&object), error);
}

// Compares structure, not meaning: the order of members and the options count, and AND[x] differs
// from x unless both are normalized first.
bool operator==(const Predicate &a, const Predicate &b)
{
    // Settles copies of one predicate, and two without a node, without walking the tree.
    if (a.d == b.d)
        return true;
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Predicate::Kind::Null:
    case Predicate::Kind::True:
    case Predicate::Kind::False:
        return true;
    case Predicate::Kind::Comparison:
        return a.d->op == b.d->op && a.d->modifier == b.d->modifier && a.d->options == b.d->options
            && a.d->left == b.d->left && a.d->right == b.d->right;
    case Predicate::Kind::Compound:
        return a.d->compound == b.d->compound && a.d->subpredicates == b.d->subpredicates;
    }
    return false;
}

} // namespace mirvo
