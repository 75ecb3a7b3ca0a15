/*
 * Checks that predicates come back from keyed-archive bytes unchanged, and that input with no
 * usable predicate in it is refused with a particular error code. Most of the early tests parse a
 * format string, archive it and read it back; the later ones build the archive's object table by
 * hand, entry by entry, to get spellings and damage that a plain round trip would not produce.
 * Both routes end in the same read helper, which by default allows only the predicate class.
 * Hand-built graphs grow from the leaves up, because an entry can be referred to only once it has
 * an index, and the root's index goes in last, when the table is serialized.
 */
#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"
#include "core/VariantSet.h"
#include "decimal/Decimal.h"
#include "predicate/KeyValueCoding.h"
#include "predicate/Predicate.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::Expression;
using mirvo::KeyedArchiver;
using mirvo::KeyedUnarchiver;
using mirvo::PlistUid;
using mirvo::Predicate;
using mirvo::PropertyList;

namespace {

// A std::string streams straight into gtest messages, and a failed EXPECT_EQ on two of them prints
// both texts readably.
std::string text(const QString &s)
{
    return s.toStdString();
}

// Names only the root's class. The tests expect the expressions, operators and arrays inside a
// predicate to be read without being listed here.
const QStringList kPredicates{QStringLiteral("NSPredicate")};

// The error pointer may be left out where only the bytes matter; a test doing so has to notice a
// failure through the read that follows.
QByteArray archive(const Predicate &predicate, Error *error = nullptr)
{
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(predicate), error);
}

// value<Predicate>() gives a default-constructed predicate when the variant is invalid or holds
// another type. The result alone therefore does not say why a read failed, and callers look at the
// error as well.
Predicate unarchive(const QByteArray &bytes, Error *error, const QStringList &allowed = kPredicates)
{
    const QVariant value = KeyedUnarchiver::unarchive(bytes, allowed, error);
    return value.value<Predicate>();
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. After a failed parse the test goes on with the null predicate, so the
// first failure reported is the one to look at.
Predicate parsed(const QString &format, const QVariantList &arguments = {})
{
    Error error;
    const Predicate predicate = Predicate::parse(format, arguments, &error);
    EXPECT_FALSE(predicate.isNull()) << text(format) << ": " << text(error.localizedDescription());
    return predicate;
}

// A reference to a table entry has its own type, which keeps it distinct from a plain integer:
// uid(3) means entry 3, int64(3) means the number 3.
QVariant uid(quint64 index)
{
    return QVariant::fromValue(PlistUid(index));
}

// Fixes the stored type to 64 bits; a bare literal such as 1 would make a QVariant holding an int.
QVariant int64(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// An archive laid out by hand, as another keyed archiver might write it;
// entries refer to each other by index.
class HandMadeArchive
{
public:
    // The null marker takes index 0, so real entries start at 1. object() depends on this when it
    // reads 0 as "class not stored yet".
    HandMadeArchive() { m_objects.append(QStringLiteral("$null")); }

    // Appends without looking for duplicates, so adding one string twice makes two entries.
    // Indexes stay valid for the life of the archive because entries are never removed or moved.
    quint64 add(const QVariant &entry)
    {
        m_objects.append(entry);
        return quint64(m_objects.size() - 1);
    }
    // An object of `className` with `fields`; the class description is
    // stored once per name.
    quint64 object(const QString &className, const QStringList &superclasses, QVariantMap fields)
    {
        // operator[] inserts 0 for a name not seen before. The reference stays valid across add(),
        // which touches only m_objects. Only the first call for a name stores its superclasses; a
        // different list passed later for that name is ignored.
        quint64 &classIndex = m_classes[className];
        if (classIndex == 0) {
            classIndex = add(QVariantMap{{QStringLiteral("$classname"), className},
                                         {QStringLiteral("$classes"), QStringList{className} + superclasses}});
        }
        // The map was taken by value, so the caller's copy does not gain the class entry.
        fields.insert(QStringLiteral("$class"), uid(classIndex));
        return add(fields);
    }
    // The type number and the class name are written independently and not checked against each
    // other. A type already present in the fields is overwritten.
    quint64 expression(const QString &className, qint64 type, QVariantMap fields)
    {
        fields.insert(QStringLiteral("NSExpressionType"), int64(type));
        return object(className, {QStringLiteral("NSExpression"), QStringLiteral("NSObject")}, fields);
    }
    // Spells a key path as a call of valueForKey: on self with the path as a constant argument. In
    // a fresh archive, self takes entries 1 (class) and 2, the path string 3, the constant 4 and
    // 5, the array 6 and 7, the selector 8, and the key path 9 and 10, so 10 is returned. A second
    // call reuses the four class entries but adds new copies of the rest.
    quint64 keyPath(const QString &path)
    {
        const quint64 self = expression(QStringLiteral("NSSelfExpression"), 1, {});
        const quint64 name = add(path);
        const quint64 argument = expression(QStringLiteral("NSConstantValueExpression"), 0,
                                            {{QStringLiteral("NSConstantValue"), uid(name)}});
        const quint64 arguments = array({argument});
        return expression(QStringLiteral("NSKeyPathExpression"), 3,
                          {{QStringLiteral("NSOperand"), uid(self)},
                           {QStringLiteral("NSSelectorName"), uid(add(QStringLiteral("valueForKey:")))},
                           {QStringLiteral("NSArguments"), uid(arguments)}});
    }
    // Even a number gets an entry of its own and is reached by reference, not written into the
    // expression.
    quint64 constant(const QVariant &value)
    {
        return expression(QStringLiteral("NSConstantValueExpression"), 0,
                          {{QStringLiteral("NSConstantValue"), uid(add(value))}});
    }
    // Keeps the order of the members, which decides the order of subpredicates. An empty list
    // gives a valid array object with no members, which several failure cases need.
    quint64 array(const QList<quint64> &members)
    {
        QVariantList references;
        for (quint64 member : members)
            references.append(uid(member));
        return object(QStringLiteral("NSArray"), {QStringLiteral("NSObject")}, {{QStringLiteral("NS.objects"), references}});
    }
    // The class stays the equality operator unless another is given, whatever the type. op(99, 2)
    // is still expected to read as ANY with CONTAINS, so the numbers have to carry the meaning,
    // not the class name.
    quint64 op(qint64 type, qint64 modifier = 0, qint64 options = 0,
               const QString &className = QStringLiteral("NSEqualityPredicateOperator"))
    {
        return object(className, {QStringLiteral("NSPredicateOperator"), QStringLiteral("NSObject")},
                      {{QStringLiteral("NSOperatorType"), int64(type)},
                       {QStringLiteral("NSModifier"), int64(modifier)},
                       {QStringLiteral("NSOptions"), int64(options)}});
    }
    // Accepts any index for any role, so a test can put a string or an operator where an
    // expression belongs. Modifier and options are not written here; they belong to the operator
    // entry.
    quint64 comparison(quint64 left, quint64 right, quint64 op)
    {
        return object(QStringLiteral("NSComparisonPredicate"), {QStringLiteral("NSPredicate"), QStringLiteral("NSObject")},
                      {{QStringLiteral("NSLeftExpression"), uid(left)},
                       {QStringLiteral("NSRightExpression"), uid(right)},
                       {QStringLiteral("NSPredicateOperator"), uid(op)}});
    }
    // Type 0 is NOT, 1 is AND and 2 is OR. The member count is not checked against the type, so a
    // NOT without members can be built.
    quint64 compound(qint64 type, const QList<quint64> &members)
    {
        return object(QStringLiteral("NSCompoundPredicate"), {QStringLiteral("NSPredicate"), QStringLiteral("NSObject")},
                      {{QStringLiteral("NSCompoundPredicateType"), int64(type)},
                       {QStringLiteral("NSSubpredicates"), uid(array(members))}});
    }
    // Returns a copy, so an edit to it takes effect only when it is put back with replace().
    QVariant at(quint64 index) const { return m_objects.at(qsizetype(index)); }
    // Changes an entry after the fact, to make loops.
    void replace(quint64 index, const QVariant &entry) { m_objects[qsizetype(index)] = entry; }

    // Writes the whole table, including entries the root does not reach. The reader starts at the
    // "root" reference under $top, so the argument must be an index returned earlier. EXPECT is
    // used because the function returns a value.
    QByteArray bytes(quint64 root) const
    {
        QVariantMap map;
        map.insert(QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver"));
        map.insert(QStringLiteral("$version"), int64(100000));
        map.insert(QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), uid(root)}});
        map.insert(QStringLiteral("$objects"), m_objects);
        Error error;
        const QByteArray data = PropertyList::write(map, PropertyList::Format::Binary, &error);
        EXPECT_TRUE(error.isNull()) << text(error.localizedDescription());
        return data;
    }

private:
    // An entry's position is its identity: references are indexes into this list.
    QVariantList m_objects;
    // Maps a class name to the index of its description; 0 means none is stored.
    QHash<QString, quint64> m_classes;
};

} // namespace

// Compares the read-back predicate both by printed format, which gives a readable difference, and
// by equality.
TEST(PredicateArchive, EveryParsedFormRoundTrips)
{
    // The 250 ms reveal a date cut to whole seconds, and a quarter second is exact in binary
    // floating point. UTC keeps the machine's local time zone out of the comparison.
    const QDateTime date(QDate(2026, 3, 15), QTime(10, 30, 0, 250), QTimeZone::utc());
    struct Case
    {
        QString format;
        QVariantList arguments;
    };
    // Arguments fill %@ and %K from left to right, while $NAME stays a variable in the archive.
    // Parsed predicates are compared, not source text, so spellings such as => and <> need not
    // return as written. The 30-digit number does not fit in 64 bits, so it covers integers beyond
    // that range.
    const Case cases[] = {
        {QStringLiteral("((hidden = NO) || (hidden = nil))"), {}},
        {QStringLiteral("((parentAccount = nil) && ((hidden = NO) || (hidden = nil)))"), {}},
        {QStringLiteral("securityRelated <= 1"), {}},
        {QStringLiteral("ANY transaction.lineItems.account IN $ACCOUNTS"), {}},
        {QStringLiteral("fromCode LIKE[c] %@ && toCode LIKE[c] %@"), {QStringLiteral("US*"), QStringLiteral("E?R")}},
        {QStringLiteral("name contains[c] $SEARCH_STRING || symbol contains[c] $SEARCH_STRING"), {}},
        {QStringLiteral("transaction.date==nil OR (transaction.date BETWEEN {$START_DATE,$END_DATE} AND "
                        "accountAmount==$AMOUNT) OR transaction.checkNumber == $CHECK_NUMBER"),
         {}},
        {QStringLiteral("name ==[c,128] 'x'"), {}},
        {QStringLiteral("name ==[cd] %@ AND kind !=[129] \"Caf\\u00e9\""), {QStringLiteral("Bank")}},
        {QStringLiteral("NOT (a == 1 AND b != 2)"), {}},
        {QStringLiteral("NOT a == 1"), {}},
        {QStringLiteral("NONE tags == 'x' AND ALL amounts > 1.5"), {}},
        {QStringLiteral("TRUEPREDICATE"), {}},
        {QStringLiteral("FALSEPREDICATE OR a < 2"), {}},
        {QStringLiteral("a BEGINSWITH[n] 'x' OR a ENDSWITH[l] 'y' OR a MATCHES '^a.*z$' OR a CONTAINS[cd] 'q'"), {}},
        {QStringLiteral("a < 1 AND a <= 2 AND a > 3 AND a >= 4 AND a => 5 AND a =< 6 AND a <> 7"), {}},
        {QStringLiteral("SELF IN {1, 'two', 3.25, YES, nil, {4, 5}} AND SELF == SELF"), {}},
        {QStringLiteral("count >= 0x1F AND count < -4.5e1 AND big == 123456789012345678901234567890"), {}},
        {QStringLiteral("transaction.date >= %@ AND transaction.date < $LAST_MONTH"), {date}},
        {QStringLiteral("amount == %@ AND blob == %@ AND link == %@"),
         {QVariant::fromValue(Decimal::fromString(QStringLiteral("-123.45"))), QByteArray("\x00\x01\xfe", 3),
          QUrl(QStringLiteral("https://example.org/a%20b"))}},
        {QStringLiteral("payee IN %@ AND info == %@"),
         {QVariant::fromValue(mirvo::VariantSet({QStringLiteral("Shop"), QStringLiteral("Café")})),
          QVariantMap{{QStringLiteral("k"), int64(1)}}}},
        {QStringLiteral("%K == %@"), {QStringLiteral("account.uniqueID"), QStringLiteral("ABCD-1234")}},
        {QStringLiteral("#AND == 1 AND SELF.name == 'x'"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text(c.format));
        const Predicate predicate = parsed(c.format, c.arguments);
        Error error;
        const QByteArray bytes = archive(predicate, &error);
        // ASSERT leaves the whole test, so formats after a failing one are not tried; the EXPECT
        // checks further down let the loop go on.
        ASSERT_TRUE(error.isNull()) << text(error.localizedDescription());
        const Predicate back = unarchive(bytes, &error);
        ASSERT_TRUE(error.isNull()) << text(error.localizedDescription());
        EXPECT_EQ(text(back.predicateFormat()), text(predicate.predicateFormat()));
        EXPECT_TRUE(back == predicate);
    }
}

TEST(PredicateArchive, ReadBackPredicatesBehaveTheSame)
{
    // Operators, modifiers, options and variables must survive as meaning,
    // not only as text: evaluate the read-back tree.
    const Predicate predicate = parsed(QStringLiteral("ANY tags LIKE[c] $PATTERN AND name ==[c,128] 'café'"));
    Error error;
    // The pattern is filled in only after reading, so $PATTERN must have come back as a variable.
    // "gr?c*" then matches "GROCERIES" regardless of case: "gr", any one character for "o", "c",
    // and the rest.
    const Predicate back = unarchive(archive(predicate), &error).withSubstitutionVariables(
        {{QStringLiteral("PATTERN"), QStringLiteral("gr?c*")}});
    ASSERT_TRUE(error.isNull());
    const QVariantMap matching{{QStringLiteral("tags"), QStringList{QStringLiteral("x"), QStringLiteral("GROCERIES")}},
                               {QStringLiteral("name"), QStringLiteral("CAFÉ")}};
    // Differs from the matching map only in its tags. The name still matches, so a false result
    // has to come from the ANY comparison.
    QVariantMap other = matching;
    other.insert(QStringLiteral("tags"), QStringList{QStringLiteral("rent")});
    EXPECT_TRUE(back.evaluate(matching));
    EXPECT_FALSE(back.evaluate(other));
    EXPECT_EQ(back.options(), 0u); // an AND
    // 129 is the c flag, 1, combined with the 128 written out in [c,128].
    EXPECT_EQ(back.subpredicates().at(1).options(), 129u);
    EXPECT_EQ(back.subpredicates().at(0).comparisonModifier(), mirvo::ComparisonModifier::Any);
}

TEST(PredicateArchive, SitsInsideOtherArchivedValues)
{
    // Used twice below, directly in the map and inside a list, so a predicate is read from both
    // kinds of container.
    const Predicate rule = parsed(QStringLiteral("transaction.title BEGINSWITH[cd] 'Shop'"));
    const QVariantMap settings{{QStringLiteral("rule"), QVariant::fromValue(rule)},
                               {QStringLiteral("rules"), QVariantList{QVariant::fromValue(rule),
                                                                       QVariant::fromValue(Predicate::truePredicate())}}};
    Error error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(settings, &error);
    ASSERT_TRUE(error.isNull());
    // The containers must be listed too, since here the root is a dictionary and not a predicate.
    const QVariantMap back =
        KeyedUnarchiver::unarchive(bytes, {QStringLiteral("NSDictionary"), QStringLiteral("NSArray"), QStringLiteral("NSPredicate")},
                                   &error)
            .toMap();
    ASSERT_TRUE(error.isNull()) << text(error.localizedDescription());
    EXPECT_TRUE(back.value(QStringLiteral("rule")).value<Predicate>() == rule);
    EXPECT_EQ(back.value(QStringLiteral("rules")).toList().value(1).value<Predicate>().kind(), Predicate::Kind::True);

    // Without NSPredicate on the list the predicate is refused, however the
    // container is allowed.
    KeyedUnarchiver::unarchive(bytes, {QStringLiteral("NSDictionary"), QStringLiteral("NSArray")}, &error);
    // The error was null after the first read, so this code can only come from the second.
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveClassNotAllowed);
}

// Whatever nesting the parser accepts, the archiver and the reader must accept as well; the
// failure cases cover the other side with 1000 levels.
TEST(PredicateArchive, DeepestParsedPredicatesRoundTrip)
{
    // Leaves one level for what the NOTs wrap. If the limit were 10, depth would be 9: nine NOTs
    // and their comparison make ten layers, and so do the second format's comparison, eight nested
    // lists and the innermost constant.
    const int depth = Predicate::kMaxNestingDepth - 1;
    const QStringList formats{
        QStringLiteral("NOT ").repeated(depth) + QStringLiteral("a.b.c == 1"),
        QStringLiteral("a IN ") + QString(depth - 1, QLatin1Char('{')) + QLatin1Char('1') + QString(depth - 1, QLatin1Char('}')),
    };
    for (const QString &format : formats) {
        const Predicate predicate = parsed(format);
        Error error;
        // The inner archive call runs first and shares its error object with the read, so only the
        // state after both steps is checked.
        const Predicate back = unarchive(archive(predicate, &error), &error);
        // Twelve characters, such as three times "NOT ", are enough to tell the two formats apart
        // without printing the whole nesting.
        ASSERT_TRUE(error.isNull()) << text(format.left(12)) << ": " << text(error.localizedDescription());
        EXPECT_TRUE(back == predicate);
    }
}

TEST(PredicateArchive, ValuesWithoutArchivedFormAreRefused)
{
    Error error;
    // A default-constructed predicate is null and has nothing to write: the result must be empty
    // bytes together with an error.
    EXPECT_TRUE(archive(Predicate(), &error).isEmpty());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveWriteInvalid);

    // An object constant (a managed object bound through %@) has no
    // archived form here: a clear error, not an empty predicate.
    struct Account : mirvo::KeyValueCoding
    {
        // Present only so that the type can be instantiated; this test evaluates nothing.
        QVariant valueForKey(const QString &) const override { return {}; }
    } account;
    // Parsing accepts the object, so the refusal has to come from the archiver. The account is
    // declared earlier and therefore outlives the predicate made from its address.
    const Predicate objectComparison = parsed(QStringLiteral("parentAccount = %@"),
                                              {mirvo::ObjectReference::toVariant(&account)});
    // Both halves expect the same code, so one left over from the first would hide a missing error
    // in the second.
    error = Error();
    EXPECT_TRUE(archive(objectComparison, &error).isEmpty());
    EXPECT_EQ(error.code(), mirvo::KeyedArchiveWriteInvalid);
}

TEST(PredicateArchive, ReadsThePlatformsOtherSpellings)
{
    // Key paths as valueForKey: with a constant argument, an operator class
    // this process does not register, options under either key, "not
    // equal" as a negated equality, and a key path on a key path.
    HandMadeArchive a;
    const quint64 left = a.keyPath(QStringLiteral("payee"));
    // Leaves out the expression type and writes the variable name in place instead of by
    // reference; the class name has to be enough.
    const quint64 right = a.object(QStringLiteral("NSVariableExpression"),
                                   {QStringLiteral("NSExpression"), QStringLiteral("NSObject")},
                                   {{QStringLiteral("NSVariable"), QStringLiteral("NAME")}});
    // Type 7 is LIKE. The options sit under NSFlags here, and the value 1 must come out as [c].
    const quint64 op = a.object(QStringLiteral("NSCaseInsensitiveLikePredicateOperator"),
                                {QStringLiteral("NSLikePredicateOperator"), QStringLiteral("NSStringPredicateOperator"),
                                 QStringLiteral("NSPredicateOperator"), QStringLiteral("NSObject")},
                                {{QStringLiteral("NSOperatorType"), int64(7)}, {QStringLiteral("NSFlags"), int64(1)}});
    const quint64 first = a.comparison(left, right, op);

    const quint64 inner = a.keyPath(QStringLiteral("transaction"));
    const quint64 titleArgument = a.constant(QStringLiteral("title"));
    // The operand is another key path instead of self, so the two parts must join as
    // transaction.title. The selector is written in place, whereas keyPath() stores it by
    // reference.
    const quint64 chained = a.expression(QStringLiteral("NSKeyPathExpression"), 3,
                                         {{QStringLiteral("NSOperand"), uid(inner)},
                                          {QStringLiteral("NSSelectorName"), QStringLiteral("valueForKey:")},
                                          {QStringLiteral("NSArguments"), uid(a.array({titleArgument}))}});
    const quint64 second = a.comparison(chained, a.constant(int64(3)), a.op(99, 2));
    // Type 4 is equality; with the negate flag it must read as !=, and option 1 again gives [c].
    const quint64 negated = a.object(QStringLiteral("NSEqualityPredicateOperator"),
                                     {QStringLiteral("NSPredicateOperator"), QStringLiteral("NSObject")},
                                     {{QStringLiteral("NSOperatorType"), int64(4)},
                                      {QStringLiteral("NSNegate"), true},
                                      {QStringLiteral("NSOptions"), int64(1)}});
    const quint64 third = a.comparison(a.keyPath(QStringLiteral("payee")), a.constant(QStringLiteral("Shop")), negated);
    // The last member has no fields, so its class name alone must produce FALSEPREDICATE. Type 2
    // joins the four members with OR, in the order given.
    const quint64 root = a.compound(2, {first, second, third,
                                        a.object(QStringLiteral("NSFalsePredicate"),
                                                 {QStringLiteral("NSPredicate"), QStringLiteral("NSObject")}, {})});

    Error error;
    const Predicate predicate = unarchive(a.bytes(root), &error);
    ASSERT_TRUE(error.isNull()) << text(error.localizedDescription());
    EXPECT_EQ(text(predicate.predicateFormat()),
              "payee LIKE[c] $NAME OR ANY transaction.title CONTAINS 3 OR payee !=[c] \"Shop\" OR FALSEPREDICATE");
}

// The expected codes separate two kinds of failure: unsupported for recognizable content with no
// counterpart here, such as a function or a block predicate, and corrupt for fields that are
// missing or of the wrong kind. Disallowed classes and excessive depth have codes of their own.
TEST(PredicateArchive, DamagedOrUnsupportedArchivesFailClearly)
{
    using mirvo::KeyedArchiveClassNotAllowed;
    using mirvo::KeyedArchiveReadCorrupt;
    using mirvo::KeyedArchiveTooComplex;
    using mirvo::KeyedArchiveUnsupportedValue;
    struct Case
    {
        const char *name;
        // Fills a fresh archive and returns the index of its root.
        std::function<quint64(HandMadeArchive &)> build;
        int code;
    };
    // Callers build the operands inside the argument list, where C++ leaves the evaluation order
    // open. Entry numbers may thus differ between compilers, but the links hold because each
    // builder returns its own index.
    const auto comparisonWith = [](HandMadeArchive &a, quint64 left, quint64 right, quint64 op) {
        return a.comparison(left, right, op);
    };
    // In the 32-bit case the LL suffix matters: shifting a plain int by 40 would be undefined
    // behaviour.
    const Case cases[] = {
        {"custom selector operator",
         [&](HandMadeArchive &a) { return comparisonWith(a, a.keyPath("a"), a.constant(int64(1)), a.op(11)); },
         KeyedArchiveUnsupportedValue},
        {"unknown modifier",
         [&](HandMadeArchive &a) { return comparisonWith(a, a.keyPath("a"), a.constant(int64(1)), a.op(4, 3)); },
         KeyedArchiveUnsupportedValue},
        {"options beyond 32 bits",
         [&](HandMadeArchive &a) { return comparisonWith(a, a.keyPath("a"), a.constant(int64(1)), a.op(4, 0, 1LL << 40)); },
         KeyedArchiveReadCorrupt},
        {"operator without type",
         [&](HandMadeArchive &a) {
             // The class name says equality, but that must not stand in for the missing type
             // number.
             const quint64 op = a.object(QStringLiteral("NSEqualityPredicateOperator"),
                                         {QStringLiteral("NSPredicateOperator"), QStringLiteral("NSObject")}, {});
             return comparisonWith(a, a.keyPath("a"), a.constant(int64(1)), op);
         },
         KeyedArchiveReadCorrupt},
        {"function expression",
         [&](HandMadeArchive &a) {
             const quint64 now = a.object(QStringLiteral("NSFunctionExpression"),
                                          {QStringLiteral("NSExpression"), QStringLiteral("NSObject")},
                                          {{QStringLiteral("NSExpressionType"), int64(4)},
                                           {QStringLiteral("NSSelectorName"), QStringLiteral("now")}});
             return comparisonWith(a, a.keyPath("date"), now, a.op(0));
         },
         KeyedArchiveUnsupportedValue},
        {"subquery expression class",
         [&](HandMadeArchive &a) {
             // Carries no fields beyond its type, yet must be reported as unsupported and not as
             // corrupt.
             const quint64 subquery = a.expression(QStringLiteral("NSSubqueryExpression"), 13, {});
             return comparisonWith(a, subquery, a.constant(int64(1)), a.op(4));
         },
         KeyedArchiveUnsupportedValue},
        {"key path calling another selector",
         [&](HandMadeArchive &a) {
             // The argument is a proper constant, so what sets this apart from a readable key path
             // is the selector, together with the absent operand.
             const quint64 call = a.expression(QStringLiteral("NSKeyPathExpression"), 3,
                                               {{QStringLiteral("NSSelectorName"), QStringLiteral("description")},
                                                {QStringLiteral("NSArguments"), uid(a.array({a.constant(QStringLiteral("x"))}))}});
             return comparisonWith(a, call, a.constant(int64(1)), a.op(4));
         },
         KeyedArchiveUnsupportedValue},
        {"key path without arguments",
         [&](HandMadeArchive &a) {
             const quint64 empty = a.expression(QStringLiteral("NSKeyPathExpression"), 3,
                                                {{QStringLiteral("NSArguments"), uid(a.array({}))}});
             return comparisonWith(a, empty, a.constant(int64(1)), a.op(4));
         },
         KeyedArchiveReadCorrupt},
        {"unknown compound type", [&](HandMadeArchive &a) { return a.compound(3, {}); }, KeyedArchiveUnsupportedValue},
        {"NOT of nothing", [&](HandMadeArchive &a) { return a.compound(0, {}); }, KeyedArchiveReadCorrupt},
        {"subpredicate that is a string",
         [&](HandMadeArchive &a) { return a.compound(1, {a.add(QStringLiteral("a == 1"))}); }, KeyedArchiveReadCorrupt},
        {"left side that is a string",
         [&](HandMadeArchive &a) { return comparisonWith(a, a.add(QStringLiteral("a")), a.constant(int64(1)), a.op(4)); },
         KeyedArchiveReadCorrupt},
        {"comparison without operator",
         [&](HandMadeArchive &a) {
             // Both sides are well formed, so the absent operator is the only thing left to
             // report.
             return a.object(QStringLiteral("NSComparisonPredicate"), {QStringLiteral("NSPredicate"), QStringLiteral("NSObject")},
                             {{QStringLiteral("NSLeftExpression"), uid(a.keyPath("a"))},
                              {QStringLiteral("NSRightExpression"), uid(a.constant(int64(1)))}});
         },
         KeyedArchiveReadCorrupt},
        {"an expression posing as a constant",
         [&](HandMadeArchive &a) {
             // The constant's value refers to an expression object. A constant must hold a plain
             // value, so this is refused even though the expression is readable on its own.
             const quint64 sneaky = a.expression(QStringLiteral("NSConstantValueExpression"), 0,
                                                 {{QStringLiteral("NSConstantValue"), uid(a.keyPath("secret"))}});
             return comparisonWith(a, a.keyPath("a"), sneaky, a.op(4));
         },
         KeyedArchiveReadCorrupt},
        {"operator posing as an expression",
         [&](HandMadeArchive &a) { return comparisonWith(a, a.op(4), a.constant(int64(1)), a.op(4)); },
         KeyedArchiveClassNotAllowed},
        {"empty variable name",
         [&](HandMadeArchive &a) {
             const quint64 variable = a.expression(QStringLiteral("NSVariableExpression"), 2,
                                                   {{QStringLiteral("NSVariable"), QString()}});
             return comparisonWith(a, a.keyPath("a"), variable, a.op(4));
         },
         KeyedArchiveReadCorrupt},
        {"an abstract predicate",
         [&](HandMadeArchive &a) {
             // The superclass list names the allowed NSPredicate, so the expected code is
             // unsupported and not class-not-allowed.
             return a.object(QStringLiteral("NSBlockPredicate"), {QStringLiteral("NSPredicate"), QStringLiteral("NSObject")}, {});
         },
         KeyedArchiveUnsupportedValue},
        {"compound containing itself",
         [&](HandMadeArchive &a) {
             // The compound can refer to its members only if they already exist, so the array
             // starts empty and is pointed back at the compound afterwards. The loop then runs
             // from compound to array to compound.
             const quint64 members = a.array({});
             const quint64 compound = a.object(QStringLiteral("NSCompoundPredicate"),
                                               {QStringLiteral("NSPredicate"), QStringLiteral("NSObject")},
                                               {{QStringLiteral("NSCompoundPredicateType"), int64(1)},
                                                {QStringLiteral("NSSubpredicates"), uid(members)}});
             // Editing a copy of the stored entry keeps its class reference, so only the member
             // list changes.
             QVariantMap looped = a.at(members).toMap();
             looped.insert(QStringLiteral("NS.objects"), QVariantList{uid(compound)});
             a.replace(members, looped);
             return compound;
         },
         KeyedArchiveReadCorrupt},
        {"NOT nested far too deep",
         [&](HandMadeArchive &a) {
             // Each pass wraps the previous root in one more NOT. Every level is valid by itself;
             // only the depth of 1000 is at fault, which is why the code differs from corrupt.
             quint64 predicate = comparisonWith(a, a.keyPath("a"), a.constant(int64(1)), a.op(4));
             for (int i = 0; i < 1000; ++i)
                 predicate = a.compound(0, {predicate});
             return predicate;
         },
         KeyedArchiveTooComplex},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new archive for each case keeps entries and class descriptions of one from reaching
        // the next.
        HandMadeArchive a;
        const quint64 root = c.build(a);
        Error error;
        const Predicate predicate = unarchive(a.bytes(root), &error);
        // A failed read must give no partial predicate. These checks are all EXPECT, so one
        // failing case does not stop the others.
        EXPECT_TRUE(predicate.isNull());
        // The domain is compared along with the code because a code has meaning only within its
        // domain.
        EXPECT_EQ(error.domain(), QLatin1String(mirvo::kKeyedArchiveErrorDomain));
        EXPECT_EQ(error.code(), c.code) << text(error.localizedDescription());
        EXPECT_FALSE(error.localizedDescription().isEmpty());
    }
}
