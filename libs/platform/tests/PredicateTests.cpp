/*
 * Tests predicates from text to tree and back, and then their evaluation. Format strings are
 * parsed and printed in a canonical form, faulty ones have to report a code and a position, and
 * randomly generated trees have to survive printing and parsing unchanged. Evaluation runs against
 * sampleObject, a nested variant map, and against small KeyValueCoding objects that refer to each
 * other. Variables are either substituted into a copy of the predicate beforehand or passed to
 * evaluate. Parsing gives a normalized tree, so the round trips compare with normalized() and not
 * with the tree they began with.
 */
#include "core/VariantSet.h"
#include "decimal/Decimal.h"
#include "predicate/KeyValueCoding.h"
#include "predicate/Predicate.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace mirvo;

namespace {

// Reads the number from text, so the value has just the digits written.
QVariant dec(const char *text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromUtf8(text)));
}

// For text ending in Z the instant stays as written, because setTimeZone changes the zone and
// keeps the clock reading.
QDateTime utc(const char *iso)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    d.setTimeZone(QTimeZone::utc());
    return d;
}

std::string text(const QString &s)
{
    return s.toStdString();
}

// Parses text that is expected to be valid. A failure is recorded with the parser's message, but
// the null predicate is still returned and the test goes on.
Predicate parsed(const QString &format, const QVariantList &args = {})
{
    Error error;
    const Predicate p = Predicate::parse(format, args, &error);
    EXPECT_FALSE(p.isNull()) << text(format) << ": " << text(error.localizedDescription());
    return p;
}

// An object of the store, as predicates see it.
class TestObject : public KeyValueCoding
{
public:
    // Filled directly by the tests. A key that is not in the map yields an invalid variant, which
    // predicates read as nil.
    QVariantMap values;
    QVariant valueForKey(const QString &key) const override { return values.value(key); }
    // Stands for the object when a predicate holding it is printed, as in parentAccount ==
    // <TestObject>.
    QString predicateDescription() const override { return QStringLiteral("<TestObject>"); }
};

} // namespace

// Parsing and the canonical text -----------------------------------------

struct FormatCase
{
    const char *format;
    QVariantList args;
    // The exact text that printing the parsed predicate must give.
    const char *canonical;
};

// The printer settles on one spelling: == for =, AND and OR for the symbols, 0 for NO, upper case
// for operators. Outer parentheses go, and a compound inside another keeps its own. An invalid
// argument prints as nil.
TEST(PredicateFormat, TextsOfTheModelPrintCanonically)
{
    // Dates print as seconds counted from the start of 2001 in UTC: one and a half seconds after
    // it gives 1.5, one second before it gives -1.
    const FormatCase cases[] = {
        {"((hidden = NO) || (hidden = nil))", {}, "hidden == 0 OR hidden == nil"},
        {"(parentAccount = nil)", {}, "parentAccount == nil"},
        {"((parentAccount = %@) && ((hidden = NO) || (hidden = nil)))", {QVariant()},
         "parentAccount == nil AND (hidden == 0 OR hidden == nil)"},
        {"securityRelated <= 1", {}, "securityRelated <= 1"},
        {"account.hidden == NO || account.hidden == nil", {}, "account.hidden == 0 OR account.hidden == nil"},
        {"ANY transaction.lineItems.account IN $ACCOUNTS", {}, "ANY transaction.lineItems.account IN $ACCOUNTS"},
        {"fromCode LIKE[c] %@ && toCode LIKE[c] %@", {QStringLiteral("usd"), QStringLiteral("EUR")},
         "fromCode LIKE[c] \"usd\" AND toCode LIKE[c] \"EUR\""},
        {"name contains[c] $SEARCH_STRING || symbol contains[c] $SEARCH_STRING", {},
         "name CONTAINS[c] $SEARCH_STRING OR symbol CONTAINS[c] $SEARCH_STRING"},
        {"transaction.date==nil OR (transaction.date BETWEEN {$START_DATE,$END_DATE} AND accountAmount==$AMOUNT) OR "
         "transaction.checkNumber == $CHECK_NUMBER",
         {},
         "transaction.date == nil OR (transaction.date BETWEEN {$START_DATE, $END_DATE} AND accountAmount == $AMOUNT) OR "
         "transaction.checkNumber == $CHECK_NUMBER"},
        {"transaction.date >= $LAST_MONTH", {}, "transaction.date >= $LAST_MONTH"},
        {"securityID == %@ && date >= %@ && date < %@ ",
         {QStringLiteral("S1"), utc("2001-01-01T00:00:01.500Z"), utc("2000-12-31T23:59:59.000Z")},
         "securityID == \"S1\" AND date >= CAST(1.5, \"NSDate\") AND date < CAST(-1, \"NSDate\")"},
        {"taxable==1", {}, "taxable == 1"},
        {"downloadComplete!=1", {}, "downloadComplete != 1"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(text(parsed(QString::fromUtf8(c.format), c.args).predicateFormat()), c.canonical) << c.format;
}

// AND binds tighter than OR, so a == 1 OR b == 2 AND c == 3 groups the last two. Parentheses
// written around part of an AND chain are kept, as they make a compound of their own.
TEST(PredicateFormat, SpellingsOperatorsAndLiterals)
{
    // Numeric options are split into their letters where there is one: 129 is 1 plus 128 and
    // prints as c,128. Numbers lose their notation, so 0x1F prints as 31, 0b101 as 5, 0o17 as 15
    // and 12.50 as 12.5. The bytes 1 and 2 print in Base64 as AQI=.
    const FormatCase cases[] = {
        {"a = 1", {}, "a == 1"},
        {"a =< 1 and b => 2 AnD c <> 3", {}, "a <= 1 AND b >= 2 AND c != 3"},
        {"!(a < 1) || NOT b > 2", {}, "NOT a < 1 OR NOT b > 2"},
        {"not (a == 1 or b == 2)", {}, "NOT (a == 1 OR b == 2)"},
        {"a == 1 AND b == 2 OR c == 3", {}, "(a == 1 AND b == 2) OR c == 3"},
        {"a == 1 OR b == 2 AND c == 3", {}, "a == 1 OR (b == 2 AND c == 3)"},
        {"(a == 1 AND b == 2) AND c == 3", {}, "(a == 1 AND b == 2) AND c == 3"},
        {"some tags == 'x'", {}, "ANY tags == \"x\""},
        {"NONE tags == 'x'", {}, "NOT ANY tags == \"x\""},
        {"all amounts > 0", {}, "ALL amounts > 0"},
        {"name beginswith[cd] 'Ca' AND name endswith[D] \"é\"", {}, "name BEGINSWITH[cd] \"Ca\" AND name ENDSWITH[d] \"é\""},
        {"a matches '[a-z]+' OR a like 'x*?'", {}, "a MATCHES \"[a-z]+\" OR a LIKE \"x*?\""},
        {"a ==[c,128] 'x' AND b ==[129] 'y' AND c ==[nl] 'z'", {},
         "a ==[c,128] \"x\" AND b ==[c,128] \"y\" AND c ==[nl] \"z\""},
        {"SELF IN %@", {QVariant(QVariantList{1, 2})}, "SELF IN {1, 2}"},
        {"SELF.name == 'x'", {}, "name == \"x\""},
        {"#size == 1 AND a.first == 2", {}, "#size == 1 AND a.#first == 2"},
        {"%K == %d AND %K < %f", {QStringLiteral("count"), 5, QStringLiteral("a.rate"), 0.5},
         "count == 5 AND a.rate < 0.5"},
        {"amount > %@ AND rate < 0.25 AND big == 123456789012345678901234567890", {dec("12.50")},
         "amount > 12.5 AND rate < 0.25 AND big == 123456789012345678901234567890"},
        {"a == 0x1F AND b == 0b101 AND c == 0o17 AND d == -4 AND e == 1e3 AND f == .5", {},
         "a == 31 AND b == 5 AND c == 15 AND d == -4 AND e == 1000 AND f == 0.5"},
        {"a == 'it\\'s' AND b == \"q\\\"\\\\\\n\\u00e9\"", {}, "a == \"it's\" AND b == \"q\\\"\\\\\\né\""},
        {"a == TRUE AND b == false AND c == NULL", {}, "a == 1 AND b == 0 AND c == nil"},
        {"truepredicate", {}, "TRUEPREDICATE"},
        {"FALSEPREDICATE OR a == 1", {}, "FALSEPREDICATE OR a == 1"},
        {"a BETWEEN {1, 2}", {}, "a BETWEEN {1, 2}"},
        {"a IN {}", {}, "a IN {}"},
        {"a == %@ AND b == %@", {QVariant::fromValue(VariantSet({QStringLiteral("x")})), QByteArray("\x01\x02", 2)},
         "a == CAST({\"x\"}, \"NSSet\") AND b == CAST(\"AQI=\", \"NSData\")"},
        {"a == %@ AND b == %@", {QUrl(QStringLiteral("https://example.com/a?b=c")), QVariantMap{{QStringLiteral("k"), 1}}},
         "a == CAST(\"https://example.com/a?b=c\", \"NSURL\") AND b == CAST({\"k\", 1}, \"NSDictionary\")"},
        {"a == %@ AND b == %@", {QVariant::fromValue(Decimal::notANumber()), 1e300},
         "a == CAST(\"NaN\", \"NSDecimalNumber\") AND b == 1e+300"},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(text(parsed(QString::fromUtf8(c.format), c.args).predicateFormat()), c.canonical) << c.format;
}

// Looks at the parsed tree itself rather than its text, and at which spellings count as the same
// tree.
TEST(PredicateFormat, TreeShapeAndArchivedNumbers)
{
    const Predicate p = parsed(QStringLiteral("ANY transaction.lineItems.account IN $ACCOUNTS"));
    ASSERT_EQ(p.kind(), Predicate::Kind::Comparison);
    EXPECT_EQ(p.comparisonModifier(), ComparisonModifier::Any);
    // Compared as a bare number on purpose of the check: a change in the numbering of the
    // operators fails here even if the names stay.
    EXPECT_EQ(int(p.operatorType()), 10);
    EXPECT_EQ(p.leftExpression().type(), Expression::Type::KeyPath);
    EXPECT_EQ(p.leftExpression().keys(), QStringList({"transaction", "lineItems", "account"}));
    EXPECT_EQ(p.rightExpression().type(), Expression::Type::Variable);
    EXPECT_EQ(p.rightExpression().variable(), QStringLiteral("ACCOUNTS"));

    // Chains of one connective are one compound; NONE is NOT (ANY …).
    const Predicate chain = parsed(QStringLiteral("a == 1 && b == 2 && c == 3"));
    EXPECT_EQ(chain.compoundType(), CompoundType::And);
    EXPECT_EQ(chain.subpredicates().size(), 3);
    const Predicate none = parsed(QStringLiteral("NONE tags == 'x'"));
    ASSERT_EQ(none.compoundType(), CompoundType::Not);
    EXPECT_EQ(none.subpredicates().front().comparisonModifier(), ComparisonModifier::Any);

    // A list argument and the same list written out are one tree.
    const Predicate fromList = parsed(QStringLiteral("a IN %@"), {QVariant(QVariantList{1, QStringLiteral("x")})});
    EXPECT_EQ(fromList, parsed(QStringLiteral("a IN {1, 'x'}"))) << text(fromList.predicateFormat());
    // NO and 0 make equal trees, whereas the number 1 and the text '1' do not, and neither do
    // comparisons that differ only in their options.
    EXPECT_EQ(parsed(QStringLiteral("hidden == NO")), parsed(QStringLiteral("hidden == 0")));
    EXPECT_FALSE(parsed(QStringLiteral("a == 1")) == parsed(QStringLiteral("a == '1'")));
    EXPECT_FALSE(parsed(QStringLiteral("a ==[c] 'x'")) == parsed(QStringLiteral("a == 'x'")));
}

// Compounds with no member or one, which can be built through the API. An empty AND is true and an
// empty OR is false. NOT takes its members as joined by AND, so NOT over nothing is NOT
// TRUEPREDICATE, and NOT over a and b negates both together.
TEST(PredicateFormat, DegenerateCompoundsPrintAsWhatTheyMean)
{
    const Predicate a = parsed(QStringLiteral("a == 1"));
    const Predicate b = parsed(QStringLiteral("b == 2"));
    const struct
    {
        Predicate p;
        const char *canonical;
    } cases[] = {
        {Predicate::andPredicate({}), "TRUEPREDICATE"},
        {Predicate::orPredicate({}), "FALSEPREDICATE"},
        {Predicate::andPredicate({a}), "a == 1"},
        {Predicate::orPredicate({Predicate::andPredicate({a, b})}), "a == 1 AND b == 2"},
        {Predicate::compound(CompoundType::Not, {}), "NOT TRUEPREDICATE"},
        {Predicate::compound(CompoundType::Not, {a, b}), "NOT (a == 1 AND b == 2)"},
        {Predicate::orPredicate({a, Predicate::andPredicate({b})}), "a == 1 OR b == 2"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text(c.p.predicateFormat()), c.canonical);
        // The parsed text has no needless wrappers, so it is compared with the normalized tree;
        // the tree as built may still have, say, an OR around a single AND.
        EXPECT_EQ(Predicate::parse(c.p.predicateFormat()), c.p.normalized()) << c.canonical;
    }
    // Their meaning is that of their text.
    EXPECT_TRUE(Predicate::andPredicate({}).evaluate(QVariantMap()));
    EXPECT_FALSE(Predicate::orPredicate({}).evaluate(QVariantMap()));
    // NOT over an empty list denies an empty AND, which is true, hence false.
    EXPECT_FALSE(Predicate::compound(CompoundType::Not, {}).evaluate(QVariantMap()));
}

// Errors and hostile text ------------------------------------------------

struct ErrorCase
{
    const char *format;
    QVariantList args;
    // One of the predicate error codes: syntax, missing argument, bad argument or invalid regular
    // expression.
    int code;
    // Zero-based offset into the format text. For a bad token it is where the token starts, for
    // text that ends too early it is the length.
    qint64 position;
};

// Some positions traced: "a ==" ends after 4 characters, so 4; in "a == 'x" the unclosed string
// starts at 5; in "a == %@ AND b == %@" with one argument it is the second placeholder, at 17,
// that has nothing to take.
TEST(PredicateErrors, ReportCodeAndPosition)
{
    const ErrorCase cases[] = {
        {"", {}, PredicateSyntaxError, 0},
        {"a ==", {}, PredicateSyntaxError, 4},
        {"a == 'x", {}, PredicateSyntaxError, 5},
        {"a == 1 b", {}, PredicateSyntaxError, 7},
        {"a ~ 1", {}, PredicateSyntaxError, 2},
        {"a == 1 & b == 2", {}, PredicateSyntaxError, 7},
        {"AND == 1", {}, PredicateSyntaxError, 0},
        {"a", {}, PredicateSyntaxError, 1},
        {"(a == 1", {}, PredicateSyntaxError, 7},
        {"a ==[x] 1", {}, PredicateSyntaxError, 5},
        {"a == 12abc", {}, PredicateSyntaxError, 5},
        {"a == 0x", {}, PredicateSyntaxError, 5},
        {"a == CAST('x', \"NSFoo\")", {}, PredicateSyntaxError, 15},
        {"a == CAST('!!', \"NSData\")", {}, PredicateSyntaxError, 5},
        {"a == CAST(b, \"NSDate\")", {}, PredicateSyntaxError, 5},
        {"a == %@", {}, PredicateMissingArgument, 5},
        {"a == %@ AND b == %@", {1}, PredicateMissingArgument, 17},
        {"%K == 1", {5}, PredicateBadArgument, 0},
        {"%K == 1", {QStringLiteral("a b")}, PredicateBadArgument, 0},
        {"%K == 1", {QStringLiteral("a..b")}, PredicateBadArgument, 0},
        {"a == %d", {QStringLiteral("x")}, PredicateBadArgument, 5},
        {"a == %y", {1}, PredicateSyntaxError, 5},
        {"a MATCHES '('", {}, PredicateInvalidRegularExpression, 10},
    };
    for (const ErrorCase &c : cases) {
        Error error;
        const Predicate p = Predicate::parse(QString::fromUtf8(c.format), c.args, &error);
        // A failed parse has to give a null predicate and a filled error together: domain, code,
        // position and a message with a fixed beginning.
        EXPECT_TRUE(p.isNull()) << c.format;
        EXPECT_EQ(error.domain(), QLatin1String(kPredicateErrorDomain)) << c.format;
        EXPECT_EQ(error.code(), c.code) << c.format;
        EXPECT_EQ(error.userInfo().value(QLatin1String(kPredicateErrorPositionKey)).toLongLong(), c.position) << c.format;
        EXPECT_TRUE(error.localizedDescription().startsWith(QLatin1String("Unable to parse the format string"))) << c.format;
    }
}

// A parser that calls itself for each level would run out of stack on such input, so the depth has
// to be limited while parsing.
TEST(PredicateErrors, HostileTextIsRefusedWithoutExhaustingTheStack)
{
    // Each way to nest is tried by itself: parentheses, NOT, the exclamation mark, braces and
    // CAST. The last entry is flat but too long, since the quoted text alone has kMaxFormatLength
    // characters and the rest comes on top.
    const struct
    {
        QString format;
        int code;
    } cases[] = {
        {QString(100000, QLatin1Char('(')) + QStringLiteral("a == 1") + QString(100000, QLatin1Char(')')), PredicateNestingTooDeep},
        {QStringLiteral("NOT ").repeated(100000) + QStringLiteral("a == 1"), PredicateNestingTooDeep},
        {QStringLiteral("!").repeated(100000) + QStringLiteral("a == 1"), PredicateNestingTooDeep},
        {QStringLiteral("a IN ") + QString(100000, QLatin1Char('{')), PredicateNestingTooDeep},
        {QStringLiteral("a == ") + QStringLiteral("CAST(").repeated(50000), PredicateNestingTooDeep},
        {QStringLiteral("a == '") + QString(Predicate::kMaxFormatLength, QLatin1Char('x')) + QLatin1Char('\''), PredicateTextTooLong},
    };
    for (const auto &c : cases) {
        Error error;
        EXPECT_TRUE(Predicate::parse(c.format, {}, &error).isNull());
        // Shows only the first 20 characters, as the texts are up to hundreds of thousands long.
        EXPECT_EQ(error.code(), c.code) << text(c.format.left(20));
    }
    // Nesting up to the limit is fine.
    const int depth = Predicate::kMaxNestingDepth - 1;
    const QString nested = QString(depth, QLatin1Char('(')) + QStringLiteral("a == 1") + QString(depth, QLatin1Char(')'));
    EXPECT_FALSE(Predicate::parse(nested).isNull());
}

TEST(PredicateErrors, GarbageNeverCrashes)
{
    // Random strings over the grammar's own characters, so many get deep
    // into the parser before failing; whatever parses must print and re-parse.
    const QString alphabet = QStringLiteral("ab.$%@K{}()[],'\"\\ =!<>&|#01.5eExcdANDORNOTINANYALLnilYESCAST\u00e9\U0001F4B6");
    // A fixed seed, so a failure can be repeated.
    std::mt19937 random(1234);
    // Picks by UTF-16 unit, and the last character of the alphabet takes two of them. Half a
    // surrogate pair can therefore turn up alone in the text.
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    // Both bounds are included, so the empty text occurs as well.
    std::uniform_int_distribution<int> length(0, 40);
    int parsedCount = 0;
    for (int i = 0; i < 20000; ++i) {
        QString s;
        const int n = length(random);
        for (int k = 0; k < n; ++k)
            s += alphabet[pick(random)];
        Error error;
        // Three arguments of different kinds, text, number and nil, so that placeholders in the
        // text find something to take.
        const Predicate p = Predicate::parse(s, {QStringLiteral("x"), 1, QVariant()}, &error);
        // Refusal is the usual result and is fine, provided that the error is set.
        if (p.isNull()) {
            EXPECT_FALSE(error.isNull());
            continue;
        }
        ++parsedCount;
        EXPECT_EQ(Predicate::parse(p.predicateFormat()), p.normalized()) << text(s);
        // The result doesn't matter; evaluation just has to come back for whatever has parsed.
        p.evaluate(QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("x")}});
    }
    // Without this the test would also pass if nothing had parsed and the round trip had not been
    // tried once.
    EXPECT_GT(parsedCount, 0);
}

// Round trip over generated trees -----------------------------------------

class TreeGenerator
{
public:
    // The random engine is the only state, so the same seed and the same order of calls give the
    // same trees within one build.
    explicit TreeGenerator(unsigned seed) : m_random(seed) { }

    // Draws a predicate at most depth compounds deep. Values 0 to 5 give leaves: true, false, or a
    // comparison for 2 to 5. Values 6 to 9 give compounds and are drawn only while depth is above
    // zero, which ends the recursion.
    Predicate predicate(int depth)
    {
        const int choice = uniform(0, depth <= 0 ? 5 : 9);
        if (choice == 0)
            return Predicate::truePredicate();
        if (choice == 1)
            return Predicate::falsePredicate();
        if (choice <= 5)
            return comparison();
        QList<Predicate> members;
        // Zero and one are included, so the degenerate compounds that normalizing has to clean up
        // are generated too.
        const int count = uniform(0, 3);
        for (int i = 0; i < count; ++i)
            members.append(predicate(depth - 1));
        // One NOT in five takes the drawn list as it is, with none or several members; the others
        // negate a single new predicate and drop the list.
        if (choice == 6)
            return uniform(0, 4) == 0 ? Predicate::compound(CompoundType::Not, members)
                                      : Predicate::notPredicate(predicate(depth - 1));
        // 7 gives AND; 8 and 9 give OR, which thus comes twice as often.
        return Predicate::compound(choice == 7 ? CompoundType::And : CompoundType::Or, members);
    }

private:
    // Both ends are included, so the array lookups pass the size less one.
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Draws any operator with any operands, whether or not the pair makes sense, since these trees
    // are printed and parsed but not evaluated.
    Predicate comparison()
    {
        static const PredicateOperator ops[] = {
            PredicateOperator::LessThan,   PredicateOperator::LessThanOrEqualTo, PredicateOperator::GreaterThan,
            PredicateOperator::GreaterThanOrEqualTo, PredicateOperator::EqualTo, PredicateOperator::NotEqualTo,
            PredicateOperator::Matches,    PredicateOperator::Like,              PredicateOperator::BeginsWith,
            PredicateOperator::EndsWith,   PredicateOperator::In,                PredicateOperator::Contains,
            PredicateOperator::Between,
        };
        // The option bits as raw numbers, some of them combined, such as 0x81. Zero is listed
        // twice, so one comparison in five has no options.
        static const quint32 options[] = {0, 0, 1, 2, 3, 0x81, 4, 8, 0x100, 0x83};
        // Direct is listed twice and so makes up half of the draws.
        static const ComparisonModifier modifiers[] = {ComparisonModifier::Direct, ComparisonModifier::Direct,
                                                       ComparisonModifier::Any, ComparisonModifier::All};
        const PredicateOperator op = ops[uniform(0, std::size(ops) - 1)];
        Expression right = expression(2);
        // A constant pattern must compile; keep generated ones simple.
        if (op == PredicateOperator::Matches && right.isConstant())
            right = Expression::constant(QStringLiteral("[a-z]+.*"));
        // C++ leaves the order in which these arguments are evaluated open, so another compiler
        // may draw the numbers in another order and get different trees from the same seed.
        return Predicate::comparison(expression(1), right, op, modifiers[uniform(0, 3)], options[uniform(0, 9)]);
    }

    // Draws an operand. An aggregate, case 6, is possible only while depth is above zero, and its
    // elements are drawn one level lower. Cases 3 to 5 fall to the default and make constants the
    // most frequent kind.
    Expression expression(int depth)
    {
        // Paths that are awkward to print: in is also an operator, @count is a collection
        // operator, and others begin with an underscore or hold an accented letter. The printed
        // form has to read back as the same keys.
        static const char *paths[] = {"name", "account.hidden", "transaction.lineItems.account", "size",
                                      "a.in.b", "items.@count", "_x9", "caf\u00e9"};
        switch (uniform(0, depth > 0 ? 6 : 5)) {
        case 0:
            return Expression::keyPath(QString::fromUtf8(paths[uniform(0, std::size(paths) - 1)]));
        case 1:
            return Expression::evaluatedObject();
        case 2:
            return Expression::variable(uniform(0, 1) ? QStringLiteral("SEARCH_STRING") : QStringLiteral("x1"));
        case 6: {
            QList<Expression> elements;
            const int n = uniform(0, 3);
            for (int i = 0; i < n; ++i)
                elements.append(expression(depth - 1));
            return Expression::aggregate(elements);
        }
        default:
            return Expression::constant(constant());
        }
    }

    // Up to six characters, chosen from those that a printer has to escape or a parser could
    // misread: both quotes, the backslash, control characters, wildcards, the signs of
    // placeholders and variables, and NUL.
    QString randomText()
    {
        static const char16_t pieces[] = {u'a', u'Z', u'"', u'\'', u'\\', u'\n', u'\t', 0x01, 0x7F, u'*', u'?',
                                          0xE9, 0xFF21, u' ', u'%', u'$', 0};
        QString s;
        const int n = uniform(0, 6);
        for (int i = 0; i < n; ++i) {
            // The character beyond the BMP is added as a whole pair, and the list of pieces has no
            // surrogates, so the text remains valid UTF-16.
            if (uniform(0, 8) == 0)
                s += QString::fromUtf8("\U0001F4B6");
            else
                s += QChar(pieces[uniform(0, std::size(pieces) - 1)]);
        }
        return s;
    }

    // Draws a constant of any kind that the text form can express, from nil and numbers to dates,
    // bytes, URLs, sets and maps. Each has to come back from the printed text with its value and
    // its type.
    QVariant constant()
    {
        switch (uniform(0, 12)) {
        case 0:
            return {};
        case 1:
            return bool(uniform(0, 1));
        case 2:
            // The whole 64-bit range, including the smallest value, whose magnitude has no
            // positive 64-bit counterpart.
            return qint64(std::uniform_int_distribution<qint64>(std::numeric_limits<qint64>::min(),
                                                                std::numeric_limits<qint64>::max())(m_random));
        case 3:
            return uniform(-5, 5);
        case 4: {
            // The product with up to 1000 may need more than 64 bits, so long mantissas are
            // covered along with exponents from -140 to 100.
            const auto mantissa = std::uniform_int_distribution<qint64>(0, std::numeric_limits<qint64>::max())(m_random);
            return QVariant::fromValue(Decimal::fromParts(Decimal::Mantissa(mantissa) * Decimal::Mantissa(uniform(1, 1000)),
                                                          uniform(-140, 100), uniform(0, 1)));
        }
        case 5: {
            double d;
            // Any bit pattern is taken as a double, which covers very small, very large and
            // subnormal values. Infinities and NaN are drawn again; NaN would not even equal
            // itself in the comparison.
            do {
                const quint64 bits = std::uniform_int_distribution<quint64>()(m_random);
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
        case 6:
        case 7:
            return randomText();
        case 8:
            // Five million million milliseconds are about 158 years, so the dates lie that far on
            // either side of 1970, with fractions of a second.
            return QDateTime::fromMSecsSinceEpoch(
                std::uniform_int_distribution<qint64>(-5000000000000LL, 5000000000000LL)(m_random), QTimeZone::utc());
        case 9:
            return randomText().toUtf8();
        case 10:
            return QUrl(uniform(0, 1) ? QStringLiteral("https://example.com/a?b=c") : QStringLiteral("file:///tmp/x%20y"));
        case 11: {
            VariantSet set;
            const int n = uniform(0, 3);
            for (int i = 0; i < n; ++i)
                set.insert(QStringLiteral("s%1").arg(i));
            // The members are s0, s1 and s2 at most, distinct by construction.
            return QVariant::fromValue(set);
        }
        default:
            return QVariantMap{{QStringLiteral("k"), randomText()}, {QStringLiteral("n"), uniform(0, 9)}};
        }
    }

    std::mt19937_64 m_random;
};

namespace {

// Where two trees first differ, for the failure message.
std::string firstDifference(const Predicate &a, const Predicate &b)
{
    // The trees differ in shape at this level, so going further down would pair members that don't
    // belong together.
    if (a.kind() != b.kind() || a.subpredicates().size() != b.subpredicates().size())
        return text(a.predicateFormat()) + " vs " + text(b.predicateFormat());
    // Follows the first pair of unequal members down until it reaches the place where the trees
    // part.
    for (qsizetype i = 0; i < a.subpredicates().size(); ++i) {
        if (!(a.subpredicates()[i] == b.subpredicates()[i]))
            return firstDifference(a.subpredicates()[i], b.subpredicates()[i]);
    }
    // Adds the type of the constant, because two constants can print alike and still differ in
    // type. An invalid variant has no type name and shows a dash.
    const auto describe = [](const Expression &e) {
        const char *type = e.constantValue().metaType().name();
        return text(e.format()) + " (" + (type ? type : "-") + ")";
    };
    // Reached when the shape and the members are the same. If both operands look equal in this
    // output as well, the difference lies in the operator, the modifier, the options or the
    // compound type.
    return describe(a.leftExpression()) + " / " + describe(b.leftExpression()) + "; " + describe(a.rightExpression())
        + " / " + describe(b.rightExpression());
}

} // namespace

// For 3000 generated trees, the printed text has to parse, give the normalized tree, and print
// once more as the very same text.
TEST(PredicateFormat, PrintedTreesParseBackToThemselves)
{
    TreeGenerator generator(20240601);
    for (int i = 0; i < 3000; ++i) {
        const Predicate p = generator.predicate(3);
        const QString format = p.predicateFormat();
        Error error;
        // No arguments are passed: constants are written out in the text, so it has no
        // placeholders left to fill.
        const Predicate back = Predicate::parse(format, {}, &error);
        ASSERT_FALSE(back.isNull()) << text(format) << "\n" << text(error.localizedDescription());
        ASSERT_EQ(back, p.normalized()) << text(format) << "\n" << firstDifference(back, p.normalized());
        ASSERT_EQ(back.predicateFormat(), format);
    }
}

// Evaluation -------------------------------------------------------------

namespace {

// The object that most evaluation tests share. It has no parentAccount, and its account has no
// hidden, so those paths give nil. Changing a value here shifts the expected results of several
// tests.
QVariantMap sampleObject()
{
    VariantSet lineItems;
    lineItems.insert(QVariantMap{{QStringLiteral("account"), QStringLiteral("A1")}, {QStringLiteral("amount"), dec("-5")}});
    lineItems.insert(QVariantMap{{QStringLiteral("account"), QStringLiteral("A2")}, {QStringLiteral("amount"), dec("2.5")}});
    // This line item has no account, and its amount is an integer among decimals. The amounts add
    // up to -5 + 2.5 + 1 = -1.5.
    lineItems.insert(QVariantMap{{QStringLiteral("amount"), 1}});
    return {
        {QStringLiteral("name"), QString::fromUtf8("Caf\u00e9 Noir")},
        {QStringLiteral("symbol"), QStringLiteral("CAFE")},
        {QStringLiteral("star"), QStringLiteral("C*FE")},
        {QStringLiteral("hidden"), false},
        {QStringLiteral("count"), 3},
        {QStringLiteral("amount"), dec("12.50")},
        {QStringLiteral("rate"), 0.25},
        {QStringLiteral("date"), utc("2012-05-10T12:00:00.000Z")},
        {QStringLiteral("tags"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("account"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Checking")}}},
        {QStringLiteral("accountAmount"), dec("-42.10")},
        {QStringLiteral("transaction"),
         QVariantMap{{QStringLiteral("date"), utc("2012-05-10T12:00:00.000Z")},
                     {QStringLiteral("checkNumber"), 101},
                     {QStringLiteral("lineItems"), QVariant::fromValue(lineItems)}}},
    };
}

struct EvaluationCase
{
    const char *format;
    QVariantList args;
    // Values for the $ names, handed to evaluate and not substituted beforehand.
    QVariantMap variables;
    bool expected;
};

// Besides the result, the error has to stay empty. A failed evaluation also answers false, so
// without that check it could pass for an expected false.
void checkEvaluations(const QVariant &object, std::initializer_list<EvaluationCase> cases)
{
    for (const EvaluationCase &c : cases) {
        const Predicate p = parsed(QString::fromUtf8(c.format), c.args);
        Error error;
        EXPECT_EQ(p.evaluate(object, c.variables, &error), c.expected) << c.format;
        EXPECT_TRUE(error.isNull()) << c.format << ": " << text(error.localizedDescription());
    }
}

} // namespace

// Comparing nil with < or >= is false both ways, and NOT then makes it true. A number and a text
// are unequal and have no order. Numbers compare by value across types, decimals down to the last
// digit: 12.5 is less than 12.500000000000000000000000000001.
TEST(PredicateEvaluation, NilAndNumbers)
{
    // BETWEEN includes its bounds, so 3 lies in {1, 3}. It needs a list of two; with one element,
    // three elements or a bare number the answer is false, not an error.
    checkEvaluations(sampleObject(), {
        {"hidden == NO", {}, {}, true},
        {"((hidden = NO) || (hidden = nil))", {}, {}, true},
        {"hidden == nil", {}, {}, false},
        {"parentAccount == nil", {}, {}, true},
        {"parentAccount != nil", {}, {}, false},
        {"parentAccount < 1 OR parentAccount >= 1", {}, {}, false},
        {"NOT parentAccount < 1", {}, {}, true},
        {"account.hidden == NO || account.hidden == nil", {}, {}, true},
        {"nothing.at.all == nil", {}, {}, true},
        {"count == 3.0 AND count == %@ AND count == %@", {dec("3"), 3.0}, {}, true},
        {"amount == 12.5 AND amount == %@ AND amount > 12.49 AND amount < %@", {12.5, dec("12.500000000000000000000000000001")}, {}, true},
        {"rate == 0.25 AND rate == %@ AND rate < %@", {dec("0.25"), 1}, {}, true},
        {"hidden == 0 AND hidden < 1", {}, {}, true},
        {"count == '3'", {}, {}, false},
        {"count != '3'", {}, {}, true},
        {"count < '4' OR count > '2'", {}, {}, false},
        {"count BETWEEN {1, 3} AND NOT count BETWEEN {4, 5}", {}, {}, true},
        {"count BETWEEN {1} OR count BETWEEN {1, 2, 3} OR count BETWEEN 3", {}, {}, false},
        {"date BETWEEN %@", {QVariant(QVariantList{utc("2012-05-10T00:00:00.000Z"), utc("2012-05-11T00:00:00.000Z")})}, {}, true},
        {"date > %@", {utc("2012-05-10T12:00:00.001Z")}, {}, false},
        {"transaction.checkNumber.stringValue CONTAINS '01'", {}, {}, true},
        {"TRUEPREDICATE AND NOT FALSEPREDICATE", {}, {}, true},
    });
}

// Searching for an empty text finds nothing, be it with CONTAINS, BEGINSWITH or ENDSWITH. LIKE and
// MATCHES have to cover the whole text, so 'Caf' alone doesn't match. A faulty pattern that
// arrives through a variable makes the comparison false without an error, unlike a constant one,
// which the parser refuses.
TEST(PredicateEvaluation, TextOperators)
{
    // The four backslashes before the star shrink twice: C++ leaves two and the string syntax of
    // the format leaves one, which makes the star a plain character. Hence the pattern fits C*FE
    // but not CAFE.
    checkEvaluations(sampleObject(), {
        {"name CONTAINS[c] 'CAF\u00c9'", {}, {}, true},
        {"name CONTAINS 'caf\u00e9'", {}, {}, false},
        {"name CONTAINS[cd] 'CAFE'", {}, {}, true},
        {"name CONTAINS[c] 'CAFE'", {}, {}, false},
        {"name ==[cd] 'cafe noir' AND name ==[c,128] 'CAF\u00c9 NOIR'", {}, {}, true},
        {"name BEGINSWITH 'Caf' AND name ENDSWITH[c] 'NOIR'", {}, {}, true},
        {"name CONTAINS '' OR name BEGINSWITH '' OR name ENDSWITH ''", {}, {}, false},
        {"name LIKE 'Caf* N?ir' AND name LIKE[cd] 'cafe*' AND NOT name LIKE 'Caf'", {}, {}, true},
        {"star LIKE 'C\\\\*FE' AND NOT symbol LIKE 'C\\\\*FE' AND symbol LIKE 'C*FE'", {}, {}, true},
        {"name MATCHES 'Caf. N.*' AND NOT name MATCHES 'Caf' AND name MATCHES[c] 'CAF\u00c9 NOIR'", {}, {}, true},
        {"name MATCHES $P", {}, {{QStringLiteral("P"), QStringLiteral("(")}}, false},
        // Catastrophic backtracking stops at the engine's step limit.
        {"%@ MATCHES '(a+)+b'", {QString(40, QLatin1Char('a'))}, {}, false},
        {"name > 'Ca' AND name < 'Cb' AND name >[c] 'CAF'", {}, {}, true},
        {"count CONTAINS '3' OR count BEGINSWITH '3' OR count LIKE '3'", {}, {}, false},
    });
}

// Members without a value are left out, so ANY account == nil is false although one line item has
// no account. A missing collection counts as empty: ALL is true and ANY is false. A single value
// counts as a collection of one.
TEST(PredicateEvaluation, CollectionsAndModifiers)
{
    // One binding is a list and the other a set; IN takes both. A2 is an account of the sample
    // object, A9 is not.
    const QVariantMap accounts{{QStringLiteral("ACCOUNTS"), QVariantList{QStringLiteral("A2")}}};
    const QVariantMap others{{QStringLiteral("ACCOUNTS"), QVariant::fromValue(VariantSet({QStringLiteral("A9")}))}};
    checkEvaluations(sampleObject(), {
        {"tags CONTAINS 'a' AND 'b' IN tags AND NOT 'z' IN tags", {}, {}, true},
        {"name IN {'x', 'Caf\u00e9 Noir'} AND 'Noir' IN name AND 'noir' IN[c] name", {}, {}, true},
        {"name IN {}", {}, {}, false},
        {"ANY transaction.lineItems.account IN $ACCOUNTS", {}, accounts, true},
        {"ANY transaction.lineItems.account IN $ACCOUNTS", {}, others, false},
        {"ALL transaction.lineItems.account BEGINSWITH 'A'", {}, {}, true},
        {"ANY transaction.lineItems.account == nil", {}, {}, false},
        {"NONE transaction.lineItems.account == 'A1'", {}, {}, false},
        {"ANY transaction.lineItems.amount < 0 AND NOT ALL transaction.lineItems.amount < 0", {}, {}, true},
        {"transaction.lineItems.@count == 3 AND tags.@count == 2", {}, {}, true},
        {"transaction.lineItems.@sum.amount == -1.5 AND transaction.lineItems.@max.amount == 2.5", {}, {}, true},
        {"ALL missing == 1 AND NOT ANY missing == 1", {}, {}, true},
        {"ANY count == 3 AND ALL count == 3", {}, {}, true},
        {"SELF.name == 'Caf\u00e9 Noir' AND SELF.account.name == 'Checking'", {}, {}, true},
    });
}

// A template with four variables that is filled in anew for each candidate. It accepts a
// transaction without date, one with the same amount inside the date window, or one with the same
// check number.
TEST(PredicateEvaluation, ImportMatchTemplate)
{
    const Predicate match = parsed(QStringLiteral(
        "transaction.date==nil OR (transaction.date BETWEEN {$START_DATE,$END_DATE} AND accountAmount==$AMOUNT) OR "
        "transaction.checkNumber == $CHECK_NUMBER"));
    // The names come in the order in which they appear in the text.
    EXPECT_EQ(match.variableNames(), QStringList({"START_DATE", "END_DATE", "AMOUNT", "CHECK_NUMBER"}));
    // The sample is dated 10 May with -42.10 and check number 101. The first case fits window and
    // amount, the second is one hundredth off, the third has a window that opens a day late, and
    // the fourth fails on both but matches by number.
    const struct
    {
        const char *start;
        const char *end;
        const char *amount;
        qint64 checkNumber;
        bool expected;
    } cases[] = {
        {"2012-05-06T00:00:00.000Z", "2012-05-14T12:00:00.000Z", "-42.1", 7, true},
        {"2012-05-06T00:00:00.000Z", "2012-05-14T12:00:00.000Z", "-42.11", 7, false},
        {"2012-05-11T00:00:00.000Z", "2012-05-19T12:00:00.000Z", "-42.1", 7, false},
        {"2012-05-11T00:00:00.000Z", "2012-05-19T12:00:00.000Z", "0", 101, true},
    };
    for (const auto &c : cases) {
        const Predicate p = match.withSubstitutionVariables({{QStringLiteral("START_DATE"), utc(c.start)},
                                                            {QStringLiteral("END_DATE"), utc(c.end)},
                                                            {QStringLiteral("AMOUNT"), dec(c.amount)},
                                                            {QStringLiteral("CHECK_NUMBER"), c.checkNumber}});
        // Once all four names are bound, the predicate can be evaluated without passing variables.
        EXPECT_TRUE(p.variableNames().isEmpty());
        EXPECT_EQ(p.evaluate(sampleObject()), c.expected) << c.start << " " << c.amount;
    }
    // A missing date matches whatever the window.
    QVariantMap undated = sampleObject();
    // Without the transaction, transaction.date is nil and the first branch already holds. The
    // template still has its variables unbound here, and that doesn't turn the answer into a
    // failure.
    undated.remove(QStringLiteral("transaction"));
    EXPECT_TRUE(match.evaluate(undated, {}));
}

TEST(PredicateSubstitution, VariablesBecomeConstantsAndMissingOnesStay)
{
    const Predicate search =
        parsed(QStringLiteral("name contains[c] $SEARCH_STRING || symbol contains[c] $SEARCH_STRING"));
    // Gives a new predicate; search stays as it was and is filled with another word below.
    const Predicate filled = search.withSubstitutionVariables({{QStringLiteral("SEARCH_STRING"), QStringLiteral("cafe")}});
    EXPECT_EQ(text(filled.predicateFormat()), "name CONTAINS[c] \"cafe\" OR symbol CONTAINS[c] \"cafe\"");
    // True through the symbol: CAFE contains cafe when case is ignored, whereas the é of the name
    // is not an e under [c] alone.
    EXPECT_TRUE(filled.evaluate(sampleObject()));
    EXPECT_FALSE(search.withSubstitutionVariables({{QStringLiteral("SEARCH_STRING"), QStringLiteral("tea")}})
                     .evaluate(sampleObject()));

    // Unknown names change nothing; the template itself is untouched.
    EXPECT_EQ(search.withSubstitutionVariables({{QStringLiteral("OTHER"), 1}}), search);
    EXPECT_EQ(search.variableNames(), QStringList{QStringLiteral("SEARCH_STRING")});

    // A list value becomes an aggregate, nil the constant nil.
    const Predicate in = parsed(QStringLiteral("symbol IN $S AND parentAccount == $P"))
                             .withSubstitutionVariables({{QStringLiteral("S"), QStringList{QStringLiteral("CAFE")}},
                                                         {QStringLiteral("P"), QVariant()}});
    // The string list has turned into a braced aggregate, the same form as a list written in the
    // text.
    EXPECT_EQ(text(in.predicateFormat()), "symbol IN {\"CAFE\"} AND parentAccount == nil");
    EXPECT_TRUE(in.evaluate(sampleObject()));
}

// A variable without value makes the whole evaluation fail: the answer is false and the error
// names the variable.
TEST(PredicateSubstitution, UnboundVariableFailsTheEvaluation)
{
    const Predicate p = parsed(QStringLiteral("transaction.date >= $LAST_MONTH"));
    // The NOT case matters most, since negating a plain false would give true. The others put the
    // variable behind a true first condition and inside an aggregate.
    for (const char *format : {"transaction.date >= $LAST_MONTH", "NOT transaction.date >= $LAST_MONTH",
                               "count == 3 AND transaction.date >= $LAST_MONTH", "{$LAST_MONTH} CONTAINS 1"}) {
        Error error;
        EXPECT_FALSE(parsed(QString::fromUtf8(format)).evaluate(sampleObject(), &error)) << format;
        EXPECT_EQ(error.code(), PredicateUnboundVariable) << format;
        EXPECT_TRUE(error.localizedDescription().contains(QLatin1String("LAST_MONTH")));
    }
    Error error;
    // The same comparison succeeds once the name is bound, and the error stays empty.
    EXPECT_TRUE(p.evaluate(sampleObject(), {{QStringLiteral("LAST_MONTH"), utc("2012-04-10T12:00:00.000Z")}}, &error));
    EXPECT_TRUE(error.isNull());
}

TEST(PredicateEvaluation, ObjectsThroughKeyValueCoding)
{
    // The objects refer to each other by address and stay alive to the end of the test. The line
    // leads to a transaction with two items, which belong to checking and savings.
    TestObject checking, savings, groupA, transaction, item1, item2, line;
    checking.values = {{QStringLiteral("name"), QStringLiteral("Checking")}, {QStringLiteral("parentAccount"), ObjectReference::toVariant(&groupA)}};
    savings.values = {{QStringLiteral("name"), QStringLiteral("Savings")}};
    item1.values = {{QStringLiteral("account"), ObjectReference::toVariant(&checking)}};
    item2.values = {{QStringLiteral("account"), ObjectReference::toVariant(&savings)}};
    VariantSet items;
    items.insert(ObjectReference::toVariant(&item1));
    items.insert(ObjectReference::toVariant(&item2));
    transaction.values = {{QStringLiteral("lineItems"), QVariant::fromValue(items)}};
    line.values = {{QStringLiteral("transaction"), ObjectReference::toVariant(&transaction)},
                   {QStringLiteral("account"), ObjectReference::toVariant(&checking)}};

    EXPECT_EQ(valueForKeyPath(line, QStringLiteral("account.name")), QVariant(QStringLiteral("Checking")));
    // A path that crosses a collection gives the set of values at its end, here one name for each
    // of the two items.
    const QVariant names = valueForKeyPath(line, QStringLiteral("transaction.lineItems.account.name"));
    EXPECT_TRUE(names.value<VariantSet>() == VariantSet({QStringLiteral("Checking"), QStringLiteral("Savings")}));

    const Predicate any = parsed(QStringLiteral("ANY transaction.lineItems.account IN $ACCOUNTS"));
    // Fills in the template with a set of object references, the way a caller would pass a group
    // of accounts.
    const auto withAccounts = [&](std::initializer_list<const KeyValueCoding *> accounts) {
        VariantSet set;
        for (const KeyValueCoding *a : accounts)
            set.insert(ObjectReference::toVariant(a));
        return any.withSubstitutionVariables({{QStringLiteral("ACCOUNTS"), QVariant::fromValue(set)}});
    };
    EXPECT_TRUE(withAccounts({&savings}).evaluate(line));
    // groupA is the parent of checking but not the account of an item, and the path doesn't climb
    // to parents.
    EXPECT_FALSE(withAccounts({&groupA}).evaluate(line));

    const Predicate parent = parsed(QStringLiteral("parentAccount == %@"), {ObjectReference::toVariant(&groupA)});
    EXPECT_TRUE(parent.evaluate(checking));
    EXPECT_FALSE(parent.evaluate(savings));
    // Objects print through predicateDescription. This text is for reading only and doesn't lead
    // back to the object.
    EXPECT_EQ(text(parent.predicateFormat()), "parentAccount == <TestObject>");
    EXPECT_TRUE(parsed(QStringLiteral("SELF == %@"), {ObjectReference::toVariant(&savings)}).evaluate(savings));
    // The account is checking, its parent is groupA, and groupA has no parentAccount, so the chain
    // ends in nil.
    EXPECT_TRUE(parsed(QStringLiteral("account.parentAccount.parentAccount == nil")).evaluate(line));
}

// A key path over a large to-many keeps each distinct value once, in time
// linear in the members: values equal as QVariants (numbers of different
// types, decimals written differently, the same object) count once.
TEST(PredicateEvaluation, KeyPathsOverLargeSetsKeepDistinctValues)
{
    // Two instances standing for one row, as a store with several C++
    // objects per row would have them.
    class RowObject : public TestObject
    {
    public:
        // Objects with the same number stand for the same row.
        int row = 0;
        // The cast gives null for an object of another class, which is then never the same.
        bool isSameObject(const KeyValueCoding &other) const override
        {
            const auto *o = dynamic_cast<const RowObject *>(&other);
            return o && o->row == row;
        }
        // Has to agree with isSameObject: equal rows give equal identities. The pointer is just a
        // number in disguise and is not read through; adding one keeps row 0 from becoming a null
        // pointer.
        const void *identity() const override { return reinterpret_cast<const void *>(quintptr(row + 1)); }
    };
    constexpr int kItems = 30000;
    // Created at full size and not resized afterwards, because the items hold references to the
    // elements. The same goes for the items below.
    std::vector<RowObject> accounts(100);
    for (size_t a = 0; a < accounts.size(); ++a)
        accounts[a].row = int(a % 50); // every account twice
    std::vector<TestObject> items(kItems);
    QVariantList members;
    for (int i = 0; i < kItems; ++i) {
        TestObject &item = items[size_t(i)];
        // Each of the 100 account objects is shared by 300 items.
        item.values.insert(QStringLiteral("account"), ObjectReference::toVariant(&accounts[size_t(i % 100)]));
        // Even numbers are integers and odd ones doubles. As 100 is even, each of the 100 values
        // keeps one type throughout.
        item.values.insert(QStringLiteral("amount"), i % 2 ? QVariant(double(i % 100)) : QVariant::fromValue(qint64(i % 100)));
        item.values.insert(QStringLiteral("memo"), QStringLiteral("m%1").arg(i % 300));
        // By turns 1.50, 1.5 and the integer 1.
        item.values.insert(QStringLiteral("rate"), i % 3 == 0 ? dec("1.50") : i % 3 == 1 ? dec("1.5") : QVariant::fromValue(qint64(1)));
        members.append(ObjectReference::toVariant(&item));
    }
    TestObject owner;
    // The members are separate objects, so the set can be built without looking for duplicates.
    owner.values.insert(QStringLiteral("items"), QVariant::fromValue(VariantSet::fromDistinctValues(members)));

    const VariantSet owners = valueForKeyPath(owner, QStringLiteral("items.account")).value<VariantSet>();
    // The 100 objects stand for 50 rows, and each row is kept once.
    EXPECT_EQ(owners.size(), 50);
    // Object 99 has row 49, as has object 49. Whichever of them the set has kept, the other is
    // found as the same object.
    EXPECT_TRUE(owners.contains(ObjectReference::toVariant(&accounts[99])));
    const VariantSet amounts = valueForKeyPath(owner, QStringLiteral("items.amount")).value<VariantSet>();
    EXPECT_EQ(amounts.size(), 100);
    // 7 is odd and was therefore stored as a double.
    EXPECT_TRUE(amounts.contains(QVariant(7.0)));
    EXPECT_EQ(valueForKeyPath(owner, QStringLiteral("items.memo")).value<VariantSet>().size(), 300);
    // 1.50 and 1.5 are one decimal; a decimal and an integer stay apart.
    EXPECT_EQ(valueForKeyPath(owner, QStringLiteral("items.rate")).value<VariantSet>().size(), 2);
    // Counts the members themselves, so nothing is merged.
    EXPECT_EQ(valueForKeyPath(owner, QStringLiteral("items.@count")), QVariant::fromValue(qint64(kItems)));
    EXPECT_TRUE(parsed(QStringLiteral("ANY items.account == %@"), {ObjectReference::toVariant(&accounts[0])}).evaluate(owner));
    // The remainders run from 0 to 99, so no amount exceeds 99 and every item has to be examined
    // before the answer is false.
    EXPECT_FALSE(parsed(QStringLiteral("ANY items.amount > 99")).evaluate(owner));
}
