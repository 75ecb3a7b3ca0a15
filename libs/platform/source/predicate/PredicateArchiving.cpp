/*
 * Writes predicate trees with their expressions and operators into keyed archives and reads them
 * back. registerPredicateArchiveClasses() connects both directions: encoders are found by the C++
 * type of a value, decoders by the class name in the archive. An encoder stores its parts under
 * keys and answers the class name; children go through encodeObject(), so the recursion over the
 * tree runs through the archiver and back into the encoders here. A decoder fetches its children
 * with a list of permitted classes, checks the type it got and answers the rebuilt value in a
 * QVariant. Errors are recorded on the archiver or unarchiver, which is why decoders ask
 * hasFailed() before they build a result.
 */
#include "predicate/PredicateArchiving.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "predicate/Predicate.h"
#include "predicate/PredicateValues.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace mirvo {

namespace {

// The operator of a comparison travels as an object of its own; these two
// types exist only inside archives and never come out of unarchive().
struct ArchivedOperator
{
    // Must be one of the named enumerators: encodeOperator() dereferences the result of
    // operatorFamily() for it without a test. decodeOperator() ensures this by checking the number
    // before it casts.
    PredicateOperator type = PredicateOperator::EqualTo;
    ComparisonModifier modifier = ComparisonModifier::Direct;
    // All 32 bits travel, including those that have no ComparisonOption name, because such bits
    // are still printed and compared as part of the predicate.
    quint32 options = 0;
};

// The argument of a key-path expression: the path itself.
struct KeyPathSpecifier
{
    // The whole dotted path, such as "a.b". A specifier read from an archive never has an empty
    // one, since decodeText() refuses empty text.
    QString keyPath;
};

// Expression types as archives number them; only these have a form here.
enum ArchivedExpressionType : std::int64_t {
    // These numbers are stored under NSExpressionType and matched again in decodeExpression(), so
    // changing one would make existing archives read as something else.
    ConstantValueType = 0,
    EvaluatedObjectType = 1,
    VariableType = 2,
    KeyPathType = 3,
    // Decodes to a KeyPathSpecifier and not to an Expression, so it is accepted as the argument of
    // a key path but nowhere else an expression is expected.
    KeyPathSpecifierType = 10,
    AggregateType = 14,
};

// Latin-1 constants, usable even when the registry is first built during
// another file's static initialisation.
constexpr QLatin1String kObject("NSObject");
constexpr QLatin1String kPredicate("NSPredicate");
constexpr QLatin1String kExpression("NSExpression");
constexpr QLatin1String kFunctionExpression("NSFunctionExpression");
constexpr QLatin1String kPredicateOperator("NSPredicateOperator");
constexpr QLatin1String kStringPredicateOperator("NSStringPredicateOperator");
constexpr QLatin1String kArray("NSArray");
constexpr QLatin1String kString("NSString");

// Keys and class names are part of the stored form; the encoders and decoders below must agree on
// them to the letter.
constexpr QLatin1String kLeftExpressionKey("NSLeftExpression");
constexpr QLatin1String kRightExpressionKey("NSRightExpression");
// The same text as the class name kPredicateOperator, but here it is the key under which a
// comparison holds its operator object.
constexpr QLatin1String kPredicateOperatorKey("NSPredicateOperator");
constexpr QLatin1String kOperatorTypeKey("NSOperatorType");
constexpr QLatin1String kModifierKey("NSModifier");
// Comparison and equality operators keep their option bits under this key, the other families
// under kFlagsKey. decodeOperator() looks for this one first.
constexpr QLatin1String kOptionsKey("NSOptions");
constexpr QLatin1String kFlagsKey("NSFlags");
constexpr QLatin1String kVariantKey("NSVariant");
constexpr QLatin1String kNegateKey("NSNegate");
constexpr QLatin1String kPositionKey("NSPosition");
constexpr QLatin1String kConstantValueClassNameKey("NSConstantValueClassName");
constexpr QLatin1String kCompoundTypeKey("NSCompoundPredicateType");
constexpr QLatin1String kSubpredicatesKey("NSSubpredicates");
constexpr QLatin1String kExpressionTypeKey("NSExpressionType");
constexpr QLatin1String kConstantValueKey("NSConstantValue");
constexpr QLatin1String kVariableKey("NSVariable");
constexpr QLatin1String kOperandKey("NSOperand");
constexpr QLatin1String kSelectorNameKey("NSSelectorName");
constexpr QLatin1String kArgumentsKey("NSArguments");
constexpr QLatin1String kKeyPathKey("NSKeyPath");
constexpr QLatin1String kCollectionKey("NSCollection");

// encodeExpression() picks one of these two by the number of keys in the path; decodeKeyPath()
// accepts either for a path of any length and refuses every other selector.
constexpr QLatin1String kValueForKeyPath("valueForKeyPath:");
constexpr QLatin1String kValueForKey("valueForKey:");

// The operator classes as the platform names them, one per family of
// operators; each family keeps its options under its own key and adds
// keys of its own. The type number inside is what decides on reading.
enum class OperatorFamily { Comparison, Equality, Matching, Like, Substring, In, Between };

struct OperatorClass
{
    OperatorFamily family;
    const char *className;
};

// One row per OperatorFamily. The table serves operatorClassName() when writing and the
// registration loop when reading, so a new family needs a row here as well as its cases in
// operatorFamily() and encodeOperator().
constexpr std::array<OperatorClass, 7> kOperatorClasses{{
    {OperatorFamily::Comparison, "NSComparisonPredicateOperator"},
    {OperatorFamily::Equality, "NSEqualityPredicateOperator"},
    {OperatorFamily::Matching, "NSMatchingPredicateOperator"},
    {OperatorFamily::Like, "NSLikePredicateOperator"},
    {OperatorFamily::Substring, "NSSubstringPredicateOperator"},
    {OperatorFamily::In, "NSInPredicateOperator"},
    {OperatorFamily::Between, "NSBetweenPredicateOperator"},
}};

// Takes the raw archive number instead of the enum so that it can also serve as the validity
// check: decodeOperator() casts to PredicateOperator only after this has answered a family. The
// numbers have a gap, with 10 followed by 99 and 100, so a plain range check would let 11 to 98
// through.
std::optional<OperatorFamily> operatorFamily(std::int64_t type)
{
    switch (type) {
    case std::int64_t(PredicateOperator::LessThan):
    case std::int64_t(PredicateOperator::LessThanOrEqualTo):
    case std::int64_t(PredicateOperator::GreaterThan):
    case std::int64_t(PredicateOperator::GreaterThanOrEqualTo):
        return OperatorFamily::Comparison;
    case std::int64_t(PredicateOperator::EqualTo):
    case std::int64_t(PredicateOperator::NotEqualTo):
        return OperatorFamily::Equality;
    case std::int64_t(PredicateOperator::Matches):
        return OperatorFamily::Matching;
    case std::int64_t(PredicateOperator::Like):
        return OperatorFamily::Like;
    case std::int64_t(PredicateOperator::BeginsWith):
    case std::int64_t(PredicateOperator::EndsWith):
        return OperatorFamily::Substring;
    case std::int64_t(PredicateOperator::In):
    case std::int64_t(PredicateOperator::Contains):
        return OperatorFamily::In;
    case std::int64_t(PredicateOperator::Between):
        return OperatorFamily::Between;
    default:
        return std::nullopt;
    }
}

QString operatorClassName(OperatorFamily family)
{
    for (const OperatorClass &entry : kOperatorClasses) {
        if (entry.family == family)
            return QString::fromLatin1(entry.className);
    }
    // Reached only for a family without a row in the table.
    return QString();
}

// The ancestors of an operator class, nearest first and ending in NSObject, without the class
// itself. Like sits below Matching, so its chain is NSMatchingPredicateOperator,
// NSStringPredicateOperator, NSPredicateOperator, NSObject. The NSPredicateOperator entry matters
// on reading, because decodeComparisonPredicate() permits the operator by that name alone.
QStringList operatorSuperclasses(OperatorFamily family)
{
    const QStringList base{kPredicateOperator, kObject};
    switch (family) {
    case OperatorFamily::Matching:
    case OperatorFamily::Substring:
        return QStringList{kStringPredicateOperator} + base;
    case OperatorFamily::Like:
        return QStringList{QStringLiteral("NSMatchingPredicateOperator"), kStringPredicateOperator} + base;
    default:
        return base;
    }
}

// What a constant of an expression may be: property-list values and the
// other value classes that stored searches compare against.
QStringList constantValueClasses()
{
    QStringList classes = KeyedUnarchiver::propertyListClasses();
    // NSNull is permitted so that an explicit null can be read as a constant;
    // decodeConstantValue() then turns it into nil.
    classes << QStringLiteral("NSSet") << QStringLiteral("NSDecimalNumber") << QStringLiteral("NSURL")
            << QStringLiteral("NSNull");
    return classes;
}

// Records damage, meaning data that contradicts the format, and names the class of the object
// being read. The invalid QVariant it answers lets a decoder write "return fail(...)"; the helpers
// that answer an optional ignore it and return nullopt themselves.
QVariant fail(KeyedUnarchiver &unarchiver, const QString &why)
{
    unarchiver.failWithError(keyedArchiveError(
        KeyedArchiveReadCorrupt,
        QStringLiteral("The archive is damaged: %1 in an object of class %2.").arg(why, unarchiver.className())));
    return QVariant();
}

// For data that is well formed but has no counterpart here, such as an unknown operator number. It
// reports a different code from fail(), so callers can tell a damaged archive from one that holds
// more than can be read.
QVariant unsupported(KeyedUnarchiver &unarchiver, const QString &what)
{
    unarchiver.failWithError(keyedArchiveError(
        KeyedArchiveUnsupportedValue, QStringLiteral("The archive holds %1, which cannot be read.").arg(what)));
    return QVariant();
}

// Compares the exact type and accepts no conversion. Decoders ask this before value<T>(), which
// would quietly answer a default-constructed T on a mismatch: for Predicate that is the null
// predicate, which every object satisfies.
template<typename T>
bool holds(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<T>();
}

// Writing

QString encodePredicate(KeyedArchiver &archiver, const QVariant &value)
{
    // True and False store no keys, because the class name says everything. A null predicate has
    // no archived form and fails the write, also when it is reached as a member of a compound.
    const Predicate predicate = value.value<Predicate>();
    switch (predicate.kind()) {
    case Predicate::Kind::Null:
        archiver.failWithError(
            keyedArchiveError(KeyedArchiveWriteInvalid, QStringLiteral("A null predicate cannot be archived.")));
        return QString();
    case Predicate::Kind::True:
        return QStringLiteral("NSTruePredicate");
    case Predicate::Kind::False:
        return QStringLiteral("NSFalsePredicate");
    case Predicate::Kind::Comparison: {
        archiver.encodeObject(QVariant::fromValue(predicate.leftExpression()), kLeftExpressionKey);
        archiver.encodeObject(QVariant::fromValue(predicate.rightExpression()), kRightExpressionKey);
        // The operator, modifier and options are packed into one value so that the archiver writes
        // them as a separate object, through encodeOperator().
        const ArchivedOperator op{predicate.operatorType(), predicate.comparisonModifier(), predicate.options()};
        archiver.encodeObject(QVariant::fromValue(op), kPredicateOperatorKey);
        return QStringLiteral("NSComparisonPredicate");
    }
    case Predicate::Kind::Compound: {
        // The members are wrapped one by one because encoders are registered for Predicate and not
        // for QList<Predicate>. As a QVariantList they become an array whose elements each pass
        // through encodePredicate() again.
        QVariantList members;
        members.reserve(predicate.subpredicates().size());
        for (const Predicate &member : predicate.subpredicates())
            members.append(QVariant::fromValue(member));
        archiver.encodeInt32(std::int32_t(predicate.compoundType()), kCompoundTypeKey);
        archiver.encodeObject(members, kSubpredicatesKey);
        return QStringLiteral("NSCompoundPredicate");
    }
    }
    return QString();
}

// Every family stores the type number and the modifier; the switch adds the option bits under the
// key of that family and any extra keys. For ">=" with [c] the object holds type 3, options 1 and
// variant 3. For BEGINSWITH it holds type 8, the flags and position 0.
QString encodeOperator(KeyedArchiver &archiver, const QVariant &value)
{
    const auto op = value.value<ArchivedOperator>();
    const OperatorFamily family = *operatorFamily(std::int64_t(op.type));
    archiver.encodeInt64(std::int64_t(op.type), kOperatorTypeKey);
    archiver.encodeInt64(std::int64_t(op.modifier), kModifierKey);
    switch (family) {
    case OperatorFamily::Comparison:
        // Widening the unsigned options to 64 bits keeps them non-negative: 0x80000000 is stored
        // as 2147483648, which passes the range check in decodeOperator().
        archiver.encodeInt64(std::int64_t(op.options), kOptionsKey);
        archiver.encodeInt64(std::int64_t(op.type), kVariantKey);
        break;
    case OperatorFamily::Equality:
        archiver.encodeInt64(std::int64_t(op.options), kOptionsKey);
        // Repeats what the type number already says, so "!=" is stored as type 5 with the negate
        // flag set. On reading, the flag is looked at only for type 4.
        archiver.encodeBool(op.type == PredicateOperator::NotEqualTo, kNegateKey);
        break;
    case OperatorFamily::Substring:
        archiver.encodeInt64(std::int64_t(op.options), kFlagsKey);
        // Position 0 stands for the beginning and 1 for the end. decodeOperator() does not read it
        // and tells the two apart by the type number.
        archiver.encodeInt64(op.type == PredicateOperator::BeginsWith ? 0 : 1, kPositionKey);
        break;
    case OperatorFamily::Between:
        // The platform's between operator has no options; ours are kept
        // when there are any, under the key the other families use.
        if (op.options != 0)
            archiver.encodeInt64(std::int64_t(op.options), kFlagsKey);
        break;
    default:
        archiver.encodeInt64(std::int64_t(op.options), kFlagsKey);
        break;
    }
    return operatorClassName(family);
}

// Each case stores the type number as well as answering a class name. decodeExpression() goes by
// the number and falls back on the name only when the number is absent.
QString encodeExpression(KeyedArchiver &archiver, const QVariant &value)
{
    const Expression expression = value.value<Expression>();
    switch (expression.type()) {
    case Expression::Type::ConstantValue:
        archiver.encodeInt64(ConstantValueType, kExpressionTypeKey);
        // nil is recorded as a constant without a value.
        if (expression.constantValue().isValid())
            archiver.encodeObject(expression.constantValue(), kConstantValueKey);
        else
            archiver.encodeObject(QVariant(), kConstantValueClassNameKey);
        return QStringLiteral("NSConstantValueExpression");
    case Expression::Type::EvaluatedObject:
        archiver.encodeInt64(EvaluatedObjectType, kExpressionTypeKey);
        return QStringLiteral("NSSelfExpression");
    case Expression::Type::Variable:
        archiver.encodeInt64(VariableType, kExpressionTypeKey);
        archiver.encodeObject(expression.variable(), kVariableKey);
        return QStringLiteral("NSVariableExpression");
    case Expression::Type::KeyPath:
        // A key path is a function of SELF whose one argument names the path.
        archiver.encodeInt64(KeyPathType, kExpressionTypeKey);
        archiver.encodeObject(QVariant::fromValue(Expression::evaluatedObject()), kOperandKey);
        // "name" is stored with valueForKey: and "account.name" with valueForKeyPath:. In both
        // cases the whole path goes into the single argument and the operand is plain SELF, so a
        // path is never split over nested expressions when writing.
        archiver.encodeObject(expression.keys().size() > 1 ? kValueForKeyPath : kValueForKey, kSelectorNameKey);
        archiver.encodeObject(QVariantList{QVariant::fromValue(KeyPathSpecifier{expression.keyPath()})},
                              kArgumentsKey);
        return QStringLiteral("NSKeyPathExpression");
    case Expression::Type::Aggregate: {
        QVariantList elements;
        elements.reserve(expression.collection().size());
        // Elements are wrapped singly for the same reason as the members of a compound: the
        // registered encoder is the one for Expression, and nested aggregates come back through
        // this function.
        for (const Expression &element : expression.collection())
            elements.append(QVariant::fromValue(element));
        archiver.encodeInt64(AggregateType, kExpressionTypeKey);
        archiver.encodeObject(elements, kCollectionKey);
        return QStringLiteral("NSAggregateExpression");
    }
    }
    return QString();
}

QString encodeKeyPathSpecifier(KeyedArchiver &archiver, const QVariant &value)
{
    archiver.encodeInt64(KeyPathSpecifierType, kExpressionTypeKey);
    archiver.encodeObject(value.value<KeyPathSpecifier>().keyPath, kKeyPathKey);
    return QStringLiteral("NSKeyPathSpecifierExpression");
}

// Reading

QVariant decodeAbstractPredicate(KeyedUnarchiver &unarchiver)
{
    // Registered for the bare class NSPredicate, which has no content that could be rebuilt, so
    // reading it ends in an error and not in a null predicate that would match everything.
    return unsupported(unarchiver, QStringLiteral("a kind of predicate this version does not know"));
}

QVariant decodeTruePredicate(KeyedUnarchiver &)
{
    return QVariant::fromValue(Predicate::truePredicate());
}

QVariant decodeFalsePredicate(KeyedUnarchiver &)
{
    return QVariant::fromValue(Predicate::falsePredicate());
}

// Reads a required child expression. The answer is nullopt exactly when an error has been
// recorded, so callers just return without reporting again.
std::optional<Expression> decodeExpressionUnder(KeyedUnarchiver &unarchiver, const QString &key)
{
    const QVariant value = unarchiver.decodeObject(key, {kExpression});
    if (unarchiver.hasFailed())
        return std::nullopt;
    // Permitting NSExpression is not enough by itself: a key-path specifier is filed below that
    // class too but decodes to a KeyPathSpecifier, and is turned away here as an operand or a side
    // of a comparison.
    if (!holds<Expression>(value)) {
        fail(unarchiver, QStringLiteral("no expression under \"%1\"").arg(key));
        return std::nullopt;
    }
    return value.value<Expression>();
}

QVariant decodeComparisonPredicate(KeyedUnarchiver &unarchiver)
{
    const std::optional<Expression> left = decodeExpressionUnder(unarchiver, kLeftExpressionKey);
    if (!left)
        return QVariant();
    const std::optional<Expression> right = decodeExpressionUnder(unarchiver, kRightExpressionKey);
    if (!right)
        return QVariant();
    // Every operator class has NSPredicateOperator among its superclasses, so this one name covers
    // all families.
    const QVariant op = unarchiver.decodeObject(kPredicateOperatorKey, {kPredicateOperator});
    if (unarchiver.hasFailed())
        return QVariant();
    if (!holds<ArchivedOperator>(op))
        return fail(unarchiver, QStringLiteral("no operator"));
    const auto archived = op.value<ArchivedOperator>();
    return QVariant::fromValue(
        Predicate::comparison(*left, *right, archived.type, archived.modifier, archived.options));
}

QVariant decodeCompoundPredicate(KeyedUnarchiver &unarchiver)
{
    const std::int64_t type = unarchiver.decodeInt64(kCompoundTypeKey);
    // Both the array and the class of its elements have to be named. What the elements turned out
    // to be is checked again one by one below.
    const QVariant members = unarchiver.decodeObject(kSubpredicatesKey, {kArray, kPredicate});
    if (unarchiver.hasFailed())
        return QVariant();
    // Checked before the cast to CompoundType further down, so only 0, 1 and 2 reach it.
    if (type < std::int64_t(CompoundType::Not) || type > std::int64_t(CompoundType::Or))
        return unsupported(unarchiver, QStringLiteral("a compound predicate of unknown type %1").arg(type));
    if (members.metaType().id() != QMetaType::QVariantList)
        return fail(unarchiver, QStringLiteral("no list of subpredicates"));
    QList<Predicate> subpredicates;
    const QVariantList list = members.toList();
    subpredicates.reserve(list.size());
    for (const QVariant &member : list) {
        if (!holds<Predicate>(member))
            return fail(unarchiver, QStringLiteral("a subpredicate that is not a predicate"));
        subpredicates.append(member.value<Predicate>());
    }
    // Only NOT needs a member. An empty AND or OR is a legal tree, equivalent to TRUEPREDICATE or
    // FALSEPREDICATE, and NOT over several members is kept and means NOT of their AND.
    if (type == std::int64_t(CompoundType::Not) && subpredicates.isEmpty())
        return fail(unarchiver, QStringLiteral("NOT without a subpredicate"));
    return QVariant::fromValue(Predicate::compound(CompoundType(type), std::move(subpredicates)));
}

// Serves all operator classes: the stored type number decides and the class name is not consulted.
// The numbers stay 64 bits wide until all checks are done, since casting first would hide values
// out of range.
QVariant decodeOperator(KeyedUnarchiver &unarchiver)
{
    if (!unarchiver.containsValue(kOperatorTypeKey))
        return fail(unarchiver, QStringLiteral("no operator type"));
    std::int64_t type = unarchiver.decodeInt64(kOperatorTypeKey);
    const std::int64_t modifier = unarchiver.decodeInt64(kModifierKey);
    const std::int64_t options = unarchiver.decodeInt64(
        unarchiver.containsValue(kOptionsKey) ? kOptionsKey : kFlagsKey);
    // Some writers record "not equal" as a negated equality.
    if (type == std::int64_t(PredicateOperator::EqualTo) && unarchiver.decodeBool(kNegateKey))
        type = std::int64_t(PredicateOperator::NotEqualTo);
    if (unarchiver.hasFailed())
        return QVariant();
    // This check also upholds what encodeOperator() relies on, namely that an ArchivedOperator
    // always belongs to a family.
    if (!operatorFamily(type))
        return unsupported(unarchiver, QStringLiteral("a comparison with the unknown operator type %1").arg(type));
    if (modifier < std::int64_t(ComparisonModifier::Direct) || modifier > std::int64_t(ComparisonModifier::Any))
        return unsupported(unarchiver, QStringLiteral("a comparison with the unknown modifier %1").arg(modifier));
    // Without this the cast to quint32 would wrap: 4294967297 would become 1 and silently turn on
    // [c].
    if (options < 0 || options > std::int64_t(std::numeric_limits<quint32>::max()))
        return fail(unarchiver, QStringLiteral("comparison options out of range"));
    return QVariant::fromValue(ArchivedOperator{PredicateOperator(type), ComparisonModifier(modifier), quint32(options)});
}

// The expression classes by name, for archives that leave out the type.
std::optional<std::int64_t> expressionTypeOfClass(const QString &className)
{
    // NSExpression and NSFunctionExpression are absent because those names do not settle the kind
    // of expression; without a stored type number they cannot be read.
    static const QHash<QString, std::int64_t> types{
        {QStringLiteral("NSConstantValueExpression"), ConstantValueType},
        {QStringLiteral("NSSelfExpression"), EvaluatedObjectType},
        {QStringLiteral("NSVariableExpression"), VariableType},
        {QStringLiteral("NSKeyPathExpression"), KeyPathType},
        {QStringLiteral("NSKeyPathSpecifierExpression"), KeyPathSpecifierType},
        {QStringLiteral("NSAggregateExpression"), AggregateType},
    };
    const auto found = types.constFind(className);
    if (found == types.cend())
        return std::nullopt;
    return found.value();
}

// A text under `key`, stored inline or as a string object.
std::optional<QString> decodeText(KeyedUnarchiver &unarchiver, const QString &key)
{
    // The stored value is inspected before it is resolved. A text found inline is used as it is,
    // anything else is read as an object that must be an NSString.
    const QVariant raw = unarchiver.rawValue(key);
    const QVariant value = raw.metaType().id() == QMetaType::QString ? raw : unarchiver.decodeObject(key, {kString});
    if (unarchiver.hasFailed())
        return std::nullopt;
    // Empty text counts as missing, so variable names, selectors and key paths that come through
    // here have at least one character.
    if (value.metaType().id() != QMetaType::QString || value.toString().isEmpty()) {
        fail(unarchiver, QStringLiteral("no text under \"%1\"").arg(key));
        return std::nullopt;
    }
    return value.toString();
}

// Values, and collections of values; the unarchiver bounds the nesting.
bool isConstantValue(const QVariant &value)
{
    // Looks into collections at every depth: a list that holds a list with an expression in it is
    // refused because of that innermost element. An empty collection passes.
    switch (predicates::valueKind(value)) {
    case predicates::ValueKind::Other:
    case predicates::ValueKind::Object:
        return false;
    case predicates::ValueKind::List:
    case predicates::ValueKind::Set:
    case predicates::ValueKind::Map: {
        const QVariantList elements = predicates::collectionElements(value);
        return std::all_of(elements.cbegin(), elements.cend(), isConstantValue);
    }
    default:
        return true;
    }
}

QVariant decodeConstantValue(KeyedUnarchiver &unarchiver)
{
    QVariant value = unarchiver.decodeObject(kConstantValueKey, constantValueClasses());
    if (unarchiver.hasFailed())
        return QVariant();
    // An outermost null becomes the invalid QVariant, the form in which encodeExpression()
    // recognises nil. Nulls inside a collection are left as they are.
    if (holds<std::nullptr_t>(value))
        value = QVariant();
    // The widened allow-list of an enclosing predicate must not let
    // expressions or predicates pass for constants.
    if (!isConstantValue(value))
        return fail(unarchiver, QStringLiteral("a constant that is not a plain value"));
    return QVariant::fromValue(Expression::constant(value));
}

// A key path is SELF (or a shorter key path) sent valueForKey(Path): with
// one argument naming the rest of the path; other writers name the path
// with a key-path specifier or a constant text.
QVariant decodeKeyPath(KeyedUnarchiver &unarchiver)
{
    // An expression that carries its path directly needs no operand, selector or arguments, so
    // none of them are read.
    if (unarchiver.containsValue(kKeyPathKey)) {
        const std::optional<QString> path = decodeText(unarchiver, kKeyPathKey);
        return path ? QVariant::fromValue(Expression::keyPath(*path)) : QVariant();
    }
    // Stays empty for SELF and for a missing operand. If the operand is the key path "a.b" and the
    // argument names "c", the prefix is "a.b." and the result is the single key path "a.b.c".
    QString prefix;
    if (unarchiver.containsValue(kOperandKey)) {
        const std::optional<Expression> operand = decodeExpressionUnder(unarchiver, kOperandKey);
        if (!operand)
            return QVariant();
        if (operand->type() == Expression::Type::KeyPath)
            prefix = operand->keyPath() + QLatin1Char('.');
        else if (operand->type() != Expression::Type::EvaluatedObject)
            return unsupported(unarchiver, QStringLiteral("a key path applied to something other than SELF"));
    }
    if (unarchiver.containsValue(kSelectorNameKey)) {
        const std::optional<QString> selector = decodeText(unarchiver, kSelectorNameKey);
        if (!selector)
            return QVariant();
        if (*selector != kValueForKeyPath && *selector != kValueForKey)
            return unsupported(unarchiver, QStringLiteral("a key path expression calling \"%1\"").arg(*selector));
    }
    // A specifier is permitted here through its superclass NSExpression, so the argument may
    // arrive as a KeyPathSpecifier or as an Expression; both are handled below.
    const QVariant arguments = unarchiver.decodeObject(kArgumentsKey, {kArray, kExpression});
    if (unarchiver.hasFailed())
        return QVariant();
    const QVariantList list = arguments.toList();
    if (arguments.metaType().id() != QMetaType::QVariantList || list.size() != 1)
        return fail(unarchiver, QStringLiteral("a key path without exactly one argument"));
    const QVariant &argument = list.front();
    // Left empty when the argument is of an unsuitable kind, for example a variable or a number,
    // so the one test for an empty path below covers those cases too.
    QString path;
    if (holds<KeyPathSpecifier>(argument)) {
        path = argument.value<KeyPathSpecifier>().keyPath;
    } else if (holds<Expression>(argument)) {
        const Expression expression = argument.value<Expression>();
        if (expression.type() == Expression::Type::KeyPath)
            path = expression.keyPath();
        else if (expression.isConstant() && expression.constantValue().metaType().id() == QMetaType::QString)
            path = expression.constantValue().toString();
    }
    if (path.isEmpty())
        return fail(unarchiver, QStringLiteral("a key path argument that names no key"));
    return QVariant::fromValue(Expression::keyPath(prefix + path));
}

QVariant decodeAggregate(KeyedUnarchiver &unarchiver)
{
    const QVariant collection = unarchiver.decodeObject(kCollectionKey, {kArray, kExpression});
    if (unarchiver.hasFailed())
        return QVariant();
    if (collection.metaType().id() != QMetaType::QVariantList)
        return fail(unarchiver, QStringLiteral("an aggregate without a list of expressions"));
    QList<Expression> elements;
    const QVariantList list = collection.toList();
    elements.reserve(list.size());
    for (const QVariant &element : list) {
        // The element check also rejects a key-path specifier, which gets past the permitted
        // classes but is not an Expression.
        if (!holds<Expression>(element))
            return fail(unarchiver, QStringLiteral("an aggregate element that is not an expression"));
        elements.append(element.value<Expression>());
    }
    return QVariant::fromValue(Expression::aggregate(std::move(elements)));
}

// Shared by all expression classes. The stored number wins over the class name, so an object filed
// as NSFunctionExpression with type 3 is read as a key path, while a number outside the enum is
// reported as unsupported.
QVariant decodeExpression(KeyedUnarchiver &unarchiver)
{
    std::int64_t type = 0;
    if (unarchiver.containsValue(kExpressionTypeKey)) {
        type = unarchiver.decodeInt64(kExpressionTypeKey);
        if (unarchiver.hasFailed())
            return QVariant();
    } else if (const auto byClass = expressionTypeOfClass(unarchiver.className())) {
        type = *byClass;
    } else {
        return fail(unarchiver, QStringLiteral("no expression type"));
    }

    switch (type) {
    case ConstantValueType:
        return decodeConstantValue(unarchiver);
    case EvaluatedObjectType:
        return QVariant::fromValue(Expression::evaluatedObject());
    case VariableType: {
        const std::optional<QString> name = decodeText(unarchiver, kVariableKey);
        return name ? QVariant::fromValue(Expression::variable(*name)) : QVariant();
    }
    case KeyPathType:
        return decodeKeyPath(unarchiver);
    case KeyPathSpecifierType: {
        const std::optional<QString> path = decodeText(unarchiver, kKeyPathKey);
        return path ? QVariant::fromValue(KeyPathSpecifier{*path}) : QVariant();
    }
    case AggregateType:
        return decodeAggregate(unarchiver);
    default:
        return unsupported(unarchiver, QStringLiteral("an expression of unknown type %1").arg(type));
    }
}

} // namespace

// Must run on a registry before it is used for archives with predicates. Each class is given with
// its name, its superclasses from nearest to NSObject, and its decoder; the decoders permit
// children by base class, so a wrong chain would make valid children unreadable.
void registerPredicateArchiveClasses(KeyedArchiveRegistry &registry)
{
    const QStringList predicateChain{kPredicate, kObject};
    registry.registerClass({kPredicate, {kObject}, decodeAbstractPredicate});
    registry.registerClass({QStringLiteral("NSComparisonPredicate"), predicateChain, decodeComparisonPredicate});
    registry.registerClass({QStringLiteral("NSCompoundPredicate"), predicateChain, decodeCompoundPredicate});
    registry.registerClass({QStringLiteral("NSTruePredicate"), predicateChain, decodeTruePredicate});
    registry.registerClass({QStringLiteral("NSFalsePredicate"), predicateChain, decodeFalsePredicate});

    const QStringList expressionChain{kExpression, kObject};
    registry.registerClass({kExpression, {kObject}, decodeExpression});
    for (const char *name : {"NSConstantValueExpression", "NSSelfExpression", "NSVariableExpression",
                             "NSKeyPathSpecifierExpression", "NSAggregateExpression"})
        registry.registerClass({QString::fromLatin1(name), expressionChain, decodeExpression});
    // Key-path expressions descend from this class, so it has to be known in its own right and
    // also appears first in their chain below.
    registry.registerClass({kFunctionExpression, expressionChain, decodeExpression});
    registry.registerClass(
        {QStringLiteral("NSKeyPathExpression"), QStringList{kFunctionExpression} + expressionChain, decodeExpression});

    // The two general operator classes share the decoder of the concrete ones, since the type
    // number inside is all it needs.
    registry.registerClass({kPredicateOperator, {kObject}, decodeOperator});
    registry.registerClass({kStringPredicateOperator, {kPredicateOperator, kObject}, decodeOperator});
    for (const OperatorClass &entry : kOperatorClasses)
        registry.registerClass({QString::fromLatin1(entry.className), operatorSuperclasses(entry.family), decodeOperator});

    // Encoders are looked up by the exact type held in the QVariant, so these four must match the
    // types wrapped by fromValue() in the functions above. The last two are internal types that
    // reach the archiver only from encodePredicate() and encodeExpression().
    registry.registerEncoder(QMetaType::fromType<Predicate>(), encodePredicate);
    registry.registerEncoder(QMetaType::fromType<Expression>(), encodeExpression);
    registry.registerEncoder(QMetaType::fromType<ArchivedOperator>(), encodeOperator);
    registry.registerEncoder(QMetaType::fromType<KeyPathSpecifier>(), encodeKeyPathSpecifier);
}

} // namespace mirvo
