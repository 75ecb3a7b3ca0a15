// The value transformers that bindings name: amount, balance and date
// colours and the sign handling of amounts.
#include "transformers/AccountBalanceColorTransformer.h"
#include "transformers/AmountColorTransformer.h"
#include "transformers/BudgetItemAmountTransformer.h"
#include "transformers/DateColorTransformer.h"
#include "transformers/NSNumberTransformer.h"
#include "transformers/RedAmountColorTransformer.h"
#include "transformers/RedGreenAmountColorTransformer.h"
#include "transformers/ReverseValueTransformer.h"
#include "transformers/SmartAccountAmountTransformer.h"

#include "archive/KeyedArchiver.h"
#include "colors/ColorArchiving.h"
#include "decimal/Decimal.h"
#include "defaults/UserDefaults.h"

#include <QColor>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using mirvo::Decimal;

namespace {

// Checks what the value transformers make of amounts, balances, dates and nulls: a colour, a
// changed sign or an exact decimal. The AmountColorTransformer tests share a fixture that keeps
// its settings in a temporary folder; they store archived colours there and read them back through
// a transformer built on those defaults. The other transformers are built without settings and fed
// directly. Values travel as QVariant throughout, with dec wrapping a Decimal and sameColor
// judging a returned colour. The last test looks transformers up by name.
QVariant dec(const char *text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

::testing::AssertionResult sameColor(const QVariant &actual, const QColor &expected)
{
    // The type is checked before the value is read, because QVariant can convert other types to
    // QColor; a colour name in a string would otherwise pass.
    if (actual.metaType() != QMetaType::fromType<QColor>())
        return ::testing::AssertionFailure() << "not a colour: " << actual.typeName();
    // Brings both colours to RGB first, so that colours held in different models are compared by
    // the same channels.
    const QColor c = actual.value<QColor>().toRgb();
    // QColor keeps its channels as integers, so a fraction such as 0.47 does not come back
    // exactly. The limit of 0.001 allows for that and is still finer than one step of 8 bits,
    // about 0.004.
    const QColor e = expected.toRgb();
    const bool close = std::abs(c.redF() - e.redF()) < 1e-3 && std::abs(c.greenF() - e.greenF()) < 1e-3
        && std::abs(c.blueF() - e.blueF()) < 1e-3 && std::abs(c.alphaF() - e.alphaF()) < 1e-3;
    if (close)
        return ::testing::AssertionSuccess();
    // The names show 8 bits per channel with alpha first, so two colours that differ by less than
    // such a step can fail and still print alike.
    return ::testing::AssertionFailure() << "got " << c.name(QColor::HexArgb).toStdString() << ", expected "
                                         << e.name(QColor::HexArgb).toStdString();
}

const QColor kBlack = QColor::fromRgbF(0, 0, 0, 1);
const QColor kGray = QColor::fromRgbF(0.5, 0.5, 0.5, 1);
const QColor kRed = QColor::fromRgbF(1, 0, 0, 1);
const QColor kGreen = QColor::fromRgbF(0, 1, 0, 1);
const QColor kOrange = QColor::fromRgbF(1, 0.5, 0, 1);
const QColor kDarkGreen = QColor::fromRgbF(0.06, 0.47, 0, 1);
// The two user colours differ from all the standard ones above, so a match proves that the colour
// was read from the defaults.
const QColor kUserPositive = QColor::fromRgbF(0.2, 0.4, 0.8, 1);
const QColor kUserNegative = QColor::fromRgbF(0.6, 0.1, 0.3, 1);

// Gives each test its own empty settings file, since GoogleTest builds a new fixture object for
// every test and the folder goes away with it.
class AmountColorTransformerTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Stores the colour in its archived form, the form in which the transformer expects to find it
    // under the key.
    void setColor(const char *key, const QColor &color)
    {
        defaults.setObject(mirvo::archivedColorData(color), QString::fromLatin1(key));
    }

    // Has to stay above defaults: members are initialised in order of declaration, and the
    // settings path is built from this folder.
    QTemporaryDir dir;
    mirvo::UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
};

TEST_F(AmountColorTransformerTest, colorsAmountsBySignWithTheUsersColors)
{
    setColor(AmountColorTransformer::kPositiveTransactionColorKey, kUserPositive);
    setColor(AmountColorTransformer::kNegativeTransactionColorKey, kUserNegative);
    const AmountColorTransformer transformer(defaults);
    // Exactly zero is black and has to be told apart first, as it would otherwise fall under the
    // 0.0001 limit. That limit is inclusive: 0.0001 still takes the negative colour and 0.0002 the
    // positive one. A null value misses the test for zero, then counts as 0 against the limit and
    // ends up negative.
    const struct
    {
        QVariant value;
        QColor expected;
    } cases[] = {
        {dec("0"), kBlack},
        {dec("0.00005"), kUserNegative}, // up to 0.0001 counts as negative
        {dec("0.0001"), kUserNegative},
        {dec("0.0002"), kUserPositive},
        {dec("1250.00"), kUserPositive},
        {dec("-5"), kUserNegative},
        {QVariant(7.5), kUserPositive}, // plain numbers too
        {QVariant(qint64(0)), kBlack},
        {QVariant(), kUserNegative}, // nil is not zero and reads as 0
    };
    for (const auto &c : cases)
        EXPECT_TRUE(sameColor(transformer.transformedValue(c.value), c.expected)) << c.value.toString().toStdString();
}

TEST_F(AmountColorTransformerTest, withoutColorDefaultsPositiveIsGreenAndNegativeBlack)
{
    const AmountColorTransformer transformer(defaults);
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kGreen));
    // The fallback for negative amounts is the same black as for zero, so without settings only
    // positive amounts stand out.
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("-3")), kBlack));
}

TEST_F(AmountColorTransformerTest, unreadableColorDefaultsFallBackToTheStandardColors)
{
    // These bytes fail at the first stage, as they are no archive at all; the string stored next
    // unpacks properly and fails only because it is not a colour.
    defaults.setObject(QByteArray("not an archive"), QString::fromLatin1(AmountColorTransformer::kPositiveTransactionColorKey));
    // A well-formed archive of something that is no colour is refused too.
    defaults.setObject(mirvo::KeyedArchiver::archivedDataWithRootObject(QStringLiteral("red")),
                       QString::fromLatin1(AmountColorTransformer::kNegativeTransactionColorKey));
    const AmountColorTransformer transformer(defaults);
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kGreen));
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("-3")), kBlack));
}

TEST_F(AmountColorTransformerTest, aChangedDefaultShowsAtTheNextCall)
{
    // One transformer serves all three calls, so each change has to reach an object that has
    // already answered once. Removing the key must bring back the fallback and not leave the last
    // user colour in place.
    const AmountColorTransformer transformer(defaults);
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kGreen));
    setColor(AmountColorTransformer::kPositiveTransactionColorKey, kUserPositive);
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kUserPositive));
    defaults.removeObjectForKey(QString::fromLatin1(AmountColorTransformer::kPositiveTransactionColorKey));
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kGreen));
}

TEST_F(AmountColorTransformerTest, aColorWrittenToTheSettingsFileReadsBackInTheNextLaunch)
{
    setColor(AmountColorTransformer::kNegativeTransactionColorKey, kUserNegative);
    // The second UserDefaults reads the file while the first still exists, so the colour has to be
    // written out before it is opened.
    ASSERT_TRUE(defaults.synchronize());
    // A second object on the same path plays the part of the next launch: it shares nothing with
    // the first but the file.
    mirvo::UserDefaults relaunched(dir.filePath(QStringLiteral("defaults.ini")));
    const AmountColorTransformer transformer(relaunched);
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("-1")), kUserNegative));
}

TEST_F(AmountColorTransformerTest, anotherDefaultsObjectChangingLeavesTheCacheAlone)
{
    setColor(AmountColorTransformer::kPositiveTransactionColorKey, kUserPositive);
    const AmountColorTransformer transformer(defaults);
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kUserPositive));
    QTemporaryDir otherDir;
    mirvo::UserDefaults other(otherDir.filePath(QStringLiteral("other.ini")));
    // Same key, different defaults object. If the transformer picked up this change, the next call
    // would give red.
    other.setObject(mirvo::archivedColorData(kRed), QString::fromLatin1(AmountColorTransformer::kPositiveTransactionColorKey));
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("3")), kUserPositive));
}

TEST(RedGreenAmountColorTransformerTest, colorsBySingleFloatThresholds)
{
    const RedGreenAmountColorTransformer transformer;
    // The limits differ from those of AmountColorTransformer: 0.0002 is still red here, and 0.001
    // is the smallest amount tested that turns green. Zero and null are both black, so null does
    // not count as a small amount.
    const struct
    {
        QVariant value;
        QColor expected;
    } cases[] = {
        {dec("0.00005"), kRed}, {dec("0.0002"), kRed},        {dec("0.001"), kDarkGreen}, {dec("42"), kDarkGreen},
        {dec("0"), kBlack},     {dec("-0.01"), kRed},         {QVariant(), kBlack},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(sameColor(transformer.transformedValue(c.value), c.expected)) << c.value.toString().toStdString();
    EXPECT_TRUE(sameColor(QVariant(RedGreenAmountColorTransformer::darkGreenColor()), kDarkGreen));
}

TEST(RedAmountColorTransformerTest, redOnlyBelowZero)
{
    const RedAmountColorTransformer transformer;
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("0")), kBlack));
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("12")), kBlack));
    // A single cent below zero is enough; this transformer has no tolerance band around zero.
    EXPECT_TRUE(sameColor(transformer.transformedValue(dec("-0.01")), kRed));
    EXPECT_TRUE(sameColor(transformer.transformedValue(QVariant()), kBlack));
}

TEST(AccountBalanceColorTransformerTest, colorsByBalanceTotalAndKind)
{
    const AccountBalanceColorTransformer transformer;
    // A negative balance is red, at 0.7 opacity when the account is left out of the total; the
    // editable flag makes no difference there. A zero balance is black only if both flags are set,
    // and grey as soon as either is missing.
    const struct
    {
        const char *balance;
        bool includeInTotal;
        bool regularEditable;
        QColor expected;
    } cases[] = {
        {"-10", true, true, kRed},
        {"-10", false, true, QColor::fromRgbF(1, 0, 0, 0.7)},
        {"-10", false, false, QColor::fromRgbF(1, 0, 0, 0.7)},
        {"0", false, true, kGray},
        {"0", true, false, kGray},
        {"0", true, true, kBlack},
        {"25", true, true, kBlack},
    };
    for (const auto &c : cases) {
        // The transformer is given the whole account, not just the balance, and finds its values
        // under these keys. A misspelt key would make the test check something else.
        const QVariantMap account{{QStringLiteral("balance"), dec(c.balance)},
                                  {QStringLiteral("includeInTotal"), c.includeInTotal},
                                  {QStringLiteral("regularEditableAccount"), c.regularEditable}};
        EXPECT_TRUE(sameColor(transformer.transformedValue(account), c.expected))
            << c.balance << " " << c.includeInTotal << " " << c.regularEditable;
    }
}

TEST(SmartAccountAmountTransformerTest, reversesOnlyRowsWithSeveralDetails)
{
    const SmartAccountAmountTransformer transformer;
    // The sign turns from two details upwards. Only their number matters: each detail holds an
    // amount of 1, yet the result is always 12.50 with or without the minus.
    const struct
    {
        int details;
        const char *expected;
    } cases[] = {{0, "12.50"}, {1, "12.50"}, {2, "-12.50"}, {3, "-12.50"}};
    for (const auto &c : cases) {
        QVariantList details;
        for (int i = 0; i < c.details; ++i)
            details.append(QVariantMap{{QStringLiteral("amount"), dec("1")}});
        const QVariantMap row{{QStringLiteral("details"), details}, {QStringLiteral("displayAmount"), dec("12.50")}};
        EXPECT_EQ(transformer.transformedValue(row).value<Decimal>(), Decimal::fromString(QString::fromLatin1(c.expected)))
            << c.details;
    }
    EXPECT_TRUE(transformer.allowsReverseTransformation());
}

TEST(DateColorTransformerTest, onlyFutureDatesAreOrange)
{
    const DateColorTransformer transformer;
    // Taken once, before the calls, so now is no longer in the future when the transformer looks
    // at it. The limit is strict: the present moment is black and one second later is orange.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(sameColor(transformer.transformedValue(now.addSecs(-3600)), kBlack));
    EXPECT_TRUE(sameColor(transformer.transformedValue(now), kBlack));
    EXPECT_TRUE(sameColor(transformer.transformedValue(now.addSecs(1)), kOrange));
    EXPECT_TRUE(sameColor(transformer.transformedValue(QVariant()), kBlack));
    // A plain date counts from the start of its day, so tomorrow is in the future at any hour.
    EXPECT_TRUE(sameColor(transformer.transformedValue(QDate::currentDate().addDays(1)), kOrange));
    EXPECT_TRUE(sameColor(transformer.transformedValue(QDate::currentDate()), kBlack)); // began at midnight
}

TEST(SignTransformersTest, reverseAndBudgetAmountsBothWays)
{
    const ReverseValueTransformer reverse;
    const QVariant once = reverse.transformedValue(dec("-40.25"));
    EXPECT_EQ(once.value<Decimal>(), Decimal::fromString(u"40.25"));
    EXPECT_EQ(reverse.reverseTransformedValue(once).value<Decimal>(), Decimal::fromString(u"-40.25"));
    // Null and text that is no number give an invalid variant, not zero, so an empty field does
    // not turn into an amount.
    EXPECT_FALSE(reverse.transformedValue(QVariant()).isValid());
    EXPECT_FALSE(reverse.transformedValue(QStringLiteral("abc")).isValid());

    const BudgetItemAmountTransformer budget;
    // The sign is dropped, not flipped: -12.50 becomes 12.50 in both directions and 7 stays 7. The
    // minus can therefore not be recovered, unlike with ReverseValueTransformer above.
    EXPECT_EQ(budget.transformedValue(dec("-12.50")).value<Decimal>(), Decimal::fromString(u"12.50"));
    EXPECT_EQ(budget.reverseTransformedValue(dec("-12.50")).value<Decimal>(), Decimal::fromString(u"12.50"));
    EXPECT_EQ(budget.transformedValue(dec("7")).value<Decimal>(), Decimal(7));
    EXPECT_FALSE(budget.transformedValue(QVariant()).isValid());
}

TEST(NSNumberTransformerTest, plainNumbersBecomeExactDecimals)
{
    const NSNumberTransformer transformer;
    // The double 0.1 is really slightly more than 0.1. The decimal must equal the one read from
    // the text "0.1", without the binary remainder.
    EXPECT_EQ(transformer.transformedValue(QVariant(0.1)).value<Decimal>(), Decimal::fromString(u"0.1"));
    EXPECT_EQ(transformer.transformedValue(QVariant(qint64(-3))).value<Decimal>(), Decimal(-3));
    const QVariant decimal = dec("2.75");
    // A value that is already a Decimal passes through unchanged, and so does text: "2.75" stays a
    // string and is not parsed.
    EXPECT_EQ(transformer.transformedValue(decimal), decimal);
    EXPECT_EQ(transformer.transformedValue(QStringLiteral("2.75")), QVariant(QStringLiteral("2.75")));
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
}

TEST(ValueTransformerRegistryTest, namesGiveOneSharedTransformerEach)
{
    const QStringList names = QVTValueTransformer::valueTransformerNames();
    for (const QString &name : names) {
        const QVTValueTransformer *first = QVTValueTransformer::valueTransformerForName(name);
        ASSERT_NE(first, nullptr) << name.toStdString();
        // The same pointer twice means that a lookup returns the shared object and does not build
        // a new one.
        EXPECT_EQ(first, QVTValueTransformer::valueTransformerForName(name));
    }
    // These two checks also rule out an empty list, with which the loop above would pass without
    // testing anything.
    EXPECT_TRUE(names.contains(QStringLiteral("AmountColorTransformer")));
    EXPECT_TRUE(names.contains(QStringLiteral("NSNumberTransformer")));
    EXPECT_EQ(QVTValueTransformer::valueTransformerForName(QStringLiteral("NoSuchTransformer")), nullptr);
    const QVTValueTransformer *red = QVTValueTransformer::valueTransformerForName(QStringLiteral("RedAmountColorTransformer"));
    // A colour cannot be turned back into an amount, so the transformer reports itself as one-way,
    // and calling the reverse anyway yields an invalid variant.
    EXPECT_FALSE(red->allowsReverseTransformation());
    EXPECT_FALSE(red->reverseTransformedValue(dec("-1")).isValid());
}

} // namespace
