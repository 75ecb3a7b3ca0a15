/*
 * Pins down the equality predicate that qvtfStringEqualsPredicateWithKey builds from a key path,
 * two flags and a value. The first test reads the predicate's parts, the second evaluates it
 * against maps, and the third joins it with a parsed account condition and compares the resulting
 * texts. Text and evaluation differ in one way that matters here: the text keeps the letters as
 * given, while evaluation ignores case.
 */
#include "base/QVTFPredicateUtilities.h"

#include <gtest/gtest.h>

using namespace mirvo;

TEST(QVTFStringEqualsPredicate, SameFormWhateverTheFlags)
{
    const struct
    {
        bool caseInsensitive;
        bool diacriticInsensitive;
    } flags[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto &f : flags) {
        const Predicate p = qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), f.caseInsensitive,
                                                             f.diacriticInsensitive, QStringLiteral("Corner Shop"));
        ASSERT_EQ(p.kind(), Predicate::Kind::Comparison);
        EXPECT_EQ(p.leftExpression().type(), Expression::Type::KeyPath);
        EXPECT_EQ(p.leftExpression().keyPath(), QStringLiteral("transaction.title"));
        EXPECT_EQ(p.rightExpression().type(), Expression::Type::ConstantValue);
        EXPECT_EQ(p.rightExpression().constantValue(), QVariant(QStringLiteral("Corner Shop")));
        EXPECT_EQ(p.operatorType(), PredicateOperator::EqualTo);
        EXPECT_EQ(p.comparisonModifier(), ComparisonModifier::Direct);
        // 129 is 1 + 128. The format text below prints the 1 as c and the rest as the number 128,
        // and parsing that text must give both back for the round trip to compare equal.
        EXPECT_EQ(p.options(), 129u);
        EXPECT_EQ(p.predicateFormat(), QStringLiteral("transaction.title ==[c,128] \"Corner Shop\""));
        EXPECT_EQ(Predicate::parse(p.predicateFormat()), p);
    }
}

TEST(QVTFStringEqualsPredicate, IgnoresCaseButNotDiacritics)
{
    const Predicate p = qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, QStringLiteral("Caf\u00e9"));
    const struct
    {
        QVariant name;
        bool matches;
    } cases[] = {
        {QStringLiteral("Caf\u00e9"), true},
        {QStringLiteral("CAF\u00c9"), true},
        {QStringLiteral("cafe\u0301"), true}, // the same text, decomposed
        {QStringLiteral("Cafe"), false},
        {QStringLiteral("Caf\u00e9 "), false},
        {QVariant(), false},
        {42, false},
    };
    for (const auto &c : cases) {
        QVariantMap object;
        // An invalid QVariant leaves the key out of the map, so that row tests a missing name and
        // not a stored null.
        if (c.name.isValid())
            object.insert(QStringLiteral("name"), c.name);
        EXPECT_EQ(p.evaluate(object), c.matches) << c.name.toString().toStdString();
    }
    // A nil value finds the objects without a name.
    const Predicate none = qvtfStringEqualsPredicateWithKey(QStringLiteral("name"), true, true, QVariant());
    EXPECT_TRUE(none.evaluate(QVariantMap()));
    // A null QString still makes a valid QVariant of string type, so the key counts as present and
    // does not match nil.
    EXPECT_FALSE(none.evaluate(QVariantMap{{QStringLiteral("name"), QString()}}));
}

TEST(QVTFStringEqualsPredicate, ImportRulesWithTheSameInputsHaveTheSameText)
{
    const auto rule = [](const QString &payee, const QString &account) {
        return Predicate::andPredicate(
            {qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), false, false, payee),
             Predicate::parse(QStringLiteral("account.uniqueID == %@"), {account})});
    };
    const Predicate a = rule(QStringLiteral("Corner Shop"), QStringLiteral("ACC-1"));
    EXPECT_EQ(a.predicateFormat(), rule(QStringLiteral("Corner Shop"), QStringLiteral("ACC-1")).predicateFormat());
    // A change of case alone gives another text, although both rules would match the same title.
    EXPECT_NE(a.predicateFormat(), rule(QStringLiteral("corner shop"), QStringLiteral("ACC-1")).predicateFormat());
    EXPECT_EQ(a.predicateFormat(),
              QStringLiteral("transaction.title ==[c,128] \"Corner Shop\" AND account.uniqueID == \"ACC-1\""));

    const QVariantMap lineItem{
        {QStringLiteral("transaction"), QVariantMap{{QStringLiteral("title"), QStringLiteral("CORNER SHOP")}}},
        {QStringLiteral("account"), QVariantMap{{QStringLiteral("uniqueID"), QStringLiteral("ACC-1")}}}};
    EXPECT_TRUE(a.evaluate(lineItem));
    EXPECT_FALSE(rule(QStringLiteral("Corner Shop"), QStringLiteral("ACC-2")).evaluate(lineItem));
}
