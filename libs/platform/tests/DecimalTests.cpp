/*
 * Pins down Decimal, a base-ten number with up to 38 significant digits and an exponent from -128
 * to 127, together with the 256-bit division helper. Most tests are tables: operands are read from
 * text, one operation runs, and the printed result is compared digit by digit, often along with a
 * DecimalStatus. Results that do not fit become not-a-number, and a DecimalBehavior decides the
 * rounding and which conditions are raised. Random texts and values with fixed seeds complement
 * the tables.
 */
#include "decimal/Decimal.h"
#include "decimal/UInt256.h"

#include "OutsideNumbers.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using mirvo::Decimal;
using mirvo::DecimalBehavior;
using mirvo::DecimalStatus;
using mirvo::RoundingMode;

namespace {

// Text that is not a number gives not-a-number instead of failing. The tables rely on this:
// operands written as "NaN", "x" or "garbage" all produce that value.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Comparing printed text shows the digits when a check fails, and does not depend on Decimal's own
// == being right.
std::string text(const Decimal &d)
{
    return d.toString().toStdString();
}

std::string repeat(char c, int count)
{
    return std::string(std::size_t(count), c);
}

// Spelled out in full because `toString` writes no exponent: 38 nines and 127 zeros make 165
// digits.
const std::string kMax = repeat('9', 38) + repeat('0', 127); // (10^38-1)×10^127
const std::string kMin = "0." + repeat('0', 127) + "1";      // 10^-128

// With `kNoScale` only the limit of 38 digits rounds; a scale also limits the places after the
// decimal point.
DecimalBehavior behavior(int scale = DecimalBehavior::kNoScale, RoundingMode mode = RoundingMode::Plain)
{
    return DecimalBehavior::rounding(scale, mode);
}

} // namespace

// --- Parsing -----------------------------------------------------------------

struct ParseCase
{
    std::string input;
    std::string expected; // "NaN" for not-a-number
};

TEST(DecimalParse, ReadsAndNormalisesValidTexts)
{
    // Surplus digits are rounded once, not digit by digit: in the row ending in 784999999 the
    // digits dropped after ...78 are 4999999, less than half, so ...78 stays. A carry may lengthen
    // the number: 38 nines and a 5 become 10^39. Near the bottom, 1.234e-127 is 12.34 units of
    // 10^-128 and becomes 12 units. 1e164 fits only because the mantissa takes 37 zeros beside the
    // largest exponent, 127.
    const ParseCase cases[] = {
        {"0", "0"},
        {"-0", "0"},
        {"+0.000", "0"},
        {"1.50", "1.5"},
        {"+5", "5"},
        {"-5", "-5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"00012.3400", "12.34"},
        {"1234.5", "1234.5"},
        {"-0.001", "-0.001"},
        {"1e3", "1000"},
        {"1E+3", "1000"},
        {"1.5e-3", "0.0015"},
        {"-12.5E1", "-125"},
        {"0e99999999", "0"},
        {"1e127", "1" + repeat('0', 127)},
        {"1e164", "1" + repeat('0', 164)},
        {"9.9999999999999999999999999999999999999e164", kMax},
        {"1e-128", kMin},
        {"-1e-128", "-" + kMin},
        // More than 38 significant digits round plain.
        {"123456789012345678901234567890123456789", "123456789012345678901234567890123456790"},
        {"100000000000000000000000000000000000005", "100000000000000000000000000000000000010"},
        {"100000000000000000000000000000000000004", "100000000000000000000000000000000000000"},
        {"0.12345678901234567890123456789012345678949", "0.12345678901234567890123456789012345679"},
        {"0.123456789012345678901234567890123456784999999", "0.12345678901234567890123456789012345678"},
        {"999999999999999999999999999999999999995", "1" + repeat('0', 39)},
        {"000000000000000000000000000000000000000000000001.5", "1.5"},
        // Below the range: plain rounding at exponent -128.
        {"1e-129", "0"},
        {"5e-129", kMin},
        {"1.234e-127", "0." + repeat('0', 126) + "12"},
        {"1e-99999999999999999999", "0"},
    };
    for (const ParseCase &c : cases) {
        const Decimal d = Decimal::fromString(QString::fromStdString(c.input));
        EXPECT_EQ(text(d), c.expected) << c.input;
    }
}

TEST(DecimalParse, RejectsWhatIsNotANumber)
{
    // `fromString` needs the whole text to be a number, so spaces, signs without digits and an
    // exponent without digits are refused. The last three are well-formed but too large, and yield
    // not-a-number as well.
    const char *const cases[] = {
        "", "-", "+", ".", "-.", "abc", "1.2.3", "1e", "1e+", "1e-", " 1", "1 ", "1,5", "--1", "+-1", "1e5x",
        "NaN", "nan", "inf", "0x10", "1_000", "e5", "1e1.5", "1e200", "-1e200", "1e165",
    };
    for (const char *c : cases)
        EXPECT_TRUE(dec(c).isNaN()) << '"' << c << '"';

    // Digits of other scripts are not digits here.
    EXPECT_TRUE(Decimal::fromString(QStringLiteral("\u0663")).isNaN());
    EXPECT_TRUE(Decimal::fromString(QStringLiteral("\uFF11")).isNaN());
}

TEST(DecimalParse, LongTextsAreReadWithoutLosingTheirMagnitude)
{
    // Too large gives not-a-number, whereas too small, in the case below, rounds to zero.
    const std::string big = "1" + repeat('0', 20000); // 10^20000
    EXPECT_TRUE(Decimal::fromString(QString::fromStdString(big)).isNaN());

    const std::string tiny = "0." + repeat('0', 20000) + "1";
    EXPECT_EQ(text(Decimal::fromString(QString::fromStdString(tiny))), "0");

    // 200 digits whose value fits: rounded to 38 significant digits.
    const std::string wide = repeat('3', 100) + "." + repeat('3', 100);
    // The value has 100 digits before the point. The first 38 are kept and the other 62 positions
    // become zeros; the fraction is lost entirely.
    EXPECT_EQ(text(Decimal::fromString(QString::fromStdString(wide))), repeat('3', 38) + repeat('0', 62));

    // The exponent itself has 5000 digits, far more than an integer type holds, and must still
    // count as huge rather than wrap around.
    const std::string hugeExponent = "1e" + repeat('9', 5000);
    EXPECT_TRUE(Decimal::fromString(QString::fromStdString(hugeExponent)).isNaN());
}

TEST(DecimalParse, RandomTextsEitherFailOrRoundTrip)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    // Digits are repeated so that many of the random texts are numbers; the point, exponent
    // letters, signs, space and "x" supply the breaks.
    const char alphabet[] = "0123456789012345678900000.eE+- x";
    for (int i = 0; i < 20000; ++i) {
        std::string input;
        const int length = int(random() % 60);
        for (int k = 0; k < length; ++k)
            input += alphabet[random() % (sizeof alphabet - 1)];
        const QString text = QString::fromStdString(input);
        const Decimal d = Decimal::fromString(text);
        // Starts at a value the function must not return, so the check that it is at least 0 also
        // proves it was written.
        qsizetype consumed = -1;
        const Decimal leading = Decimal::fromLeadingNumber(text, &consumed);
        ASSERT_GE(consumed, 0);
        ASSERT_LE(consumed, text.size());
        if (!d.isNaN()) {
            // A whole number is also the leading number of its text.
            EXPECT_EQ(leading, d) << input;
            EXPECT_EQ(consumed, text.size()) << input;
            EXPECT_EQ(Decimal::fromString(d.toString()), d) << input;
        }
        if (consumed > 0) {
            // The consumed part, read whole, is the same number (or equally
            // too large).
            EXPECT_EQ(Decimal::fromString(text.left(consumed).trimmed()), leading) << input;
        }
    }

    // Any value's text reads back as the same value.
    for (int i = 0; i < 20000; ++i) {
        // Shifting a random 128-bit value right by 0 to 127 bits gives small mantissas as good a
        // chance as large ones; without it nearly all would have 38 or 39 digits.
        const Decimal::Mantissa mantissa = ((Decimal::Mantissa(random()) << 64) | random()) >> (random() % 128);
        // Spans the whole exponent range, -128 to 127.
        const int exponent = int(random() % 256) - 128;
        const Decimal d = Decimal::fromParts(mantissa, exponent, random() % 2 == 0);
        ASSERT_FALSE(d.isNaN());
        ASSERT_EQ(Decimal::fromString(d.toString()), d) << text(d);
        // Equal values must also have the same stored form, so the exponent is compared
        // separately.
        ASSERT_EQ(Decimal::fromString(d.toString()).exponent(), d.exponent());
    }
}

TEST(DecimalParse, IgnoresTheLocale)
{
    // Holds the default locale of the process, which has to be put back because other tests share
    // it. The checks in between are EXPECTs, which carry on after a failure, so the restoring line
    // is still reached.
    const QLocale saved;
    // German writes a decimal comma, so reading or writing by locale would turn the results below
    // around.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(text(dec("1234.5")), "1234.5");
    EXPECT_TRUE(dec("1234,5").isNaN());
    EXPECT_EQ(dec("0.25").toString(), QStringLiteral("0.25"));
    QLocale::setDefault(saved);
}

TEST(DecimalParse, LeadingNumberStopsWhereTheNumberEnds)
{
    struct Case
    {
        const char *input;
        const char *expected;
        qsizetype consumed;
    };
    // The count starts at the beginning of the text and includes skipped whitespace: two spaces
    // and "12.5" make 6. An exponent without digits is given back, so "1ex" and "1e+" consume only
    // the 1, while the point in "7." belongs to the number. When no number is found the count is
    // 0, even after spaces.
    const Case cases[] = {
        {"  12.5abc", "12.5", 6},
        {"\t-3 apples", "-3", 3},
        {"1e5x", "100000", 3},
        {"1ex", "1", 1},
        {"1e+", "1", 1},
        {"-.5.5", "-0.5", 3},
        {"7.", "7", 2},
        {"42", "42", 2},
        {"abc", "NaN", 0},
        {"(12.34)", "NaN", 0},
        {"", "NaN", 0},
        {"   ", "NaN", 0},
        {"- 5", "NaN", 0},
    };
    for (const Case &c : cases) {
        qsizetype consumed = -1;
        const Decimal d = Decimal::fromLeadingNumber(QString::fromLatin1(c.input), &consumed);
        EXPECT_EQ(text(d), c.expected) << c.input;
        EXPECT_EQ(consumed, c.consumed) << c.input;
    }
    // The count is optional and may be left out.
    EXPECT_EQ(text(Decimal::fromLeadingNumber(QStringLiteral("8 left"))), "8");
}

TEST(DecimalParse, ExactlyReadsOnlyWhatTheDecimalHolds)
{
    struct Case
    {
        std::string input;
        std::optional<std::string> expected; // nullopt: not read
    };
    // Zeros do not count against the 38 digits, so a 40-digit integer ending in 00 is held. At the
    // low end 1.234e-125 is exactly 1234 units of 10^-128, but 1.234e-127 is 12.34 units and
    // -.03005E-125 is -30.05, so neither can be exact.
    const Case cases[] = {
        {"12.5", "12.5"},
        {"-0.001", "-0.001"},
        {"1e3", "1000"},
        {"0e99999999", "0"},
        {"-0", "0"},
        {"1e164", "1" + repeat('0', 164)},
        {"9.9999999999999999999999999999999999999e164", kMax},
        {"1e-128", kMin},
        {"1.234e-125", "0." + repeat('0', 124) + "1234"},
        // 38 significant digits and zeros are held; a 39th significant digit is not.
        {"1234567890123456789012345678901234567800", "1234567890123456789012345678901234567800"},
        {"0.12345678901234567890123456789012345678000", "0.12345678901234567890123456789012345678"},
        {"123456789012345678901234567890123456789", std::nullopt},
        {"0.123456789012345678901234567890123456781", std::nullopt},
        // Below the range: what would round, to zero or to fewer digits.
        {"1e-129", std::nullopt},
        {"5e-129", std::nullopt},
        {"1.234e-127", std::nullopt},
        {"-.03005E-125", std::nullopt},
        // Above it, and what is no number at all.
        {"1e165", std::nullopt},
        {"1e200", std::nullopt},
        {"1" + repeat('0', 20000), std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"NaN", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<Decimal> d = Decimal::fromStringExactly(QString::fromStdString(c.input));
        // An empty `expected` means the text must be refused, not that it reads as zero or as
        // not-a-number.
        if (c.expected) {
            ASSERT_TRUE(d) << c.input;
            EXPECT_EQ(text(*d), *c.expected) << c.input;
        } else {
            EXPECT_FALSE(d) << c.input << " read as " << text(d.value_or(Decimal()));
        }
    }
}

TEST(DecimalParse, ExactlyAcrossTheExponentRange)
{
    // Every number either reads as its exact value or not at all; the plain
    // reading of one that is held gives the same value.
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        const std::optional<Decimal> d = Decimal::fromStringExactly(c.text);
        const std::optional<QString> exact = c.exactText();
        ASSERT_EQ(d.has_value(), exact.has_value()) << c.text.toStdString();
        if (d) {
            EXPECT_FALSE(d->isNaN());
            EXPECT_EQ(d->toString(), *exact) << c.text.toStdString();
            EXPECT_EQ(Decimal::fromString(c.text), *d) << c.text.toStdString();
        }
        bool leadingExact = false;
        qsizetype consumed = -1;
        // The added " x" shows that reading stops at the end of the number: the count must equal
        // the length of the original text.
        const Decimal leading = Decimal::fromLeadingNumber(c.text + QStringLiteral(" x"), &consumed, &leadingExact);
        EXPECT_EQ(leadingExact, exact.has_value()) << c.text.toStdString();
        EXPECT_EQ(consumed, c.text.size()) << c.text.toStdString();
        // A rounded result has no reference text to compare with, so only exact ones are checked
        // for their value.
        if (exact)
            EXPECT_EQ(leading.toString(), *exact) << c.text.toStdString();
    }
}

TEST(DecimalParse, LeadingNumberTellsWhetherItIsExact)
{
    struct Case
    {
        const char *input;
        const char *expected;
        bool exact;
    };
    // The flag separates two kinds of not-a-number: "abc" holds no number, so nothing was rounded
    // and it stays true, while 1e200 is a number that does not fit. Likewise 0e-200 is an exact
    // zero, but 1e-200 has been rounded to zero.
    const Case cases[] = {
        {"  12.5abc", "12.5", true},
        {"abc", "NaN", true}, // no number read: nothing rounded
        {"", "NaN", true},
        {"1e200 left", "NaN", false},
        {"1e-200 left", "0", false},
        {"0e-200", "0", true},
        {"123456789012345678901234567890123456789x", "123456789012345678901234567890123456790", false},
    };
    for (const Case &c : cases) {
        // Preset to the opposite of the expected answer, so a call that does not set it fails the
        // check.
        bool exact = !c.exact;
        const Decimal d = Decimal::fromLeadingNumber(QString::fromLatin1(c.input), nullptr, &exact);
        EXPECT_EQ(text(d), c.expected) << c.input;
        EXPECT_EQ(exact, c.exact) << c.input;
    }
}

// --- Text and parts ----------------------------------------------------------

TEST(DecimalText, WritesPlainDecimalsWithoutExponentOrTrailingZeros)
{
    struct Case
    {
        Decimal::Mantissa mantissa;
        int exponent;
        bool negative;
        std::string expected;
    };
    // C++ has no 128-bit literals, so the largest mantissa is obtained by parsing 38 nines.
    const Decimal::Mantissa max38 = Decimal::fromString(QString::fromStdString(repeat('9', 38))).mantissa();
    // The last row needs more than 64 bits, which exercises printing beyond a single machine word:
    // 18446744073709551615 * 1000 + 7. In the row with exponent -38 all of the digits fall behind
    // the point, and negative zero prints without a sign.
    const Case cases[] = {
        {0, 0, false, "0"},
        {0, 5, true, "0"},
        {12345, -2, false, "123.45"},
        {1, -3, true, "-0.001"},
        {12345, 2, false, "1234500"},
        {123450, -1, false, "12345"},
        {12345, -5, false, "0.12345"},
        {12345, -6, true, "-0.012345"},
        {max38, 127, false, kMax},
        {max38, -38, false, "0." + repeat('9', 38)},
        {1, -128, false, kMin},
        {Decimal::Mantissa(std::numeric_limits<std::uint64_t>::max()) * 1000 + 7, 0, false,
         "18446744073709551615007"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(Decimal::fromParts(c.mantissa, c.exponent, c.negative)), c.expected) << c.expected;
    EXPECT_EQ(text(Decimal::notANumber()), "NaN");
    EXPECT_EQ(text(Decimal()), "0");
}

TEST(DecimalText, FromPartsRoundsAndRangeChecks)
{
    // 2^128-1 has 39 digits: rounded plain to 38.
    const Decimal::Mantissa all = ~Decimal::Mantissa(0);
    // 2^128 - 1 ends in 211455; dropping the final 5 rounds up, giving 21146 and a zero in its
    // place.
    EXPECT_EQ(text(Decimal::fromParts(all, 0, false)), "340282366920938463463374607431768211460");
    // 5 * 10^-129 is half of the smallest step, and plain rounding takes a half up; 4 * 10^-129 in
    // the next check falls to zero.
    EXPECT_EQ(text(Decimal::fromParts(5, -129, false)), kMin);
    EXPECT_EQ(text(Decimal::fromParts(4, -129, false)), "0");
    EXPECT_EQ(text(Decimal::fromParts(1, 164, true)), "-1" + repeat('0', 164));
    // One more than the exponent above, where a mantissa of 1 widened to 10^37 still fitted beside
    // 127. Widening it to 10^38 would take 39 digits.
    EXPECT_TRUE(Decimal::fromParts(1, 165, false).isNaN());
    // The extreme exponents must not overflow an int while being adjusted: the largest gives
    // not-a-number and the smallest gives zero.
    EXPECT_TRUE(Decimal::fromParts(1, std::numeric_limits<int>::max(), false).isNaN());
    EXPECT_EQ(text(Decimal::fromParts(1, std::numeric_limits<int>::min(), false)), "0");
}

TEST(DecimalText, ValuesAreNormalised)
{
    // Equal numbers share one stored form, with trailing zeros moved from the mantissa into the
    // exponent. Equality and hashing both have to agree on it, otherwise a QHash would miss 2.5
    // after storing 2.50.
    const Decimal a = dec("1.50");
    const Decimal b = dec("1.5");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.mantissa(), Decimal::Mantissa(15));
    EXPECT_EQ(a.exponent(), -1);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));

    EXPECT_EQ(dec("100").mantissa(), Decimal::Mantissa(1));
    EXPECT_EQ(dec("100").exponent(), 2);
    EXPECT_EQ(Decimal(1000).exponent(), 3);
    // 1.5 * 2 is 30 * 10^-1 before normalising and 3 * 10^0 afterwards, so arithmetic results lose
    // their zeros as well.
    EXPECT_EQ((dec("1.5") * Decimal(2)).exponent(), 0);
    EXPECT_EQ((dec("0.75") + dec("0.25")).mantissa(), Decimal::Mantissa(1));

    // Zero is 0e0 and never negative, however it came about.
    for (const Decimal &zero : {dec("-0.000"), dec("1.1") - dec("1.1"), dec("-3") * Decimal(0),
                                Decimal(0).negated(), dec("-1e-200")}) {
        EXPECT_EQ(zero.mantissa(), Decimal::Mantissa(0));
        EXPECT_EQ(zero.exponent(), 0);
        EXPECT_FALSE(zero.isNegative());
        EXPECT_EQ(zero.sign(), 0);
        EXPECT_EQ(qHash(zero), qHash(Decimal()));
    }

    // Wide mantissas lose their zeros too, in any number.
    for (int zeros = 0; zeros <= 37; ++zeros) {
        std::string digits = "3";
        digits.append(std::size_t(zeros), '0').append(".").append(std::size_t(37 - zeros), '0');
        const Decimal d = dec(digits.c_str()) / dec("1e-37");
        EXPECT_EQ(d.mantissa(), Decimal::Mantissa(3)) << zeros;
        EXPECT_EQ(d.exponent(), zeros + 37) << zeros;
    }
    const Decimal wide = dec("12345678901234567890123456789000000000");
    // 29 digits followed by nine zeros must reduce to the same mantissa as the number written with
    // a point, with the nine zeros in the exponent.
    EXPECT_EQ(wide.mantissa(), dec("1234567890123456789012345678.9").mantissa());
    EXPECT_EQ(wide.exponent(), 9);

    // At the largest exponent the mantissa keeps its zeros.
    const Decimal huge = dec("1e140");
    EXPECT_EQ(huge.exponent(), 127);
    EXPECT_EQ(huge.mantissa(), Decimal::Mantissa(10000000000000ULL));

    QHash<Decimal, int> table;
    table.insert(dec("2.50"), 1);
    EXPECT_EQ(table.value(dec("2.5")), 1);
    EXPECT_EQ(qHash(Decimal::notANumber()), qHash(dec("garbage")));
}

TEST(DecimalText, IntegersAndDoubles)
{
    // The smallest 64-bit integer has no positive counterpart in its own type, so taking its
    // magnitude needs care.
    EXPECT_EQ(text(Decimal(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(text(Decimal(std::numeric_limits<std::int64_t>::max())), "9223372036854775807");
    EXPECT_EQ(text(Decimal(-42)), "-42");

    // The double nearest to 0.1 is slightly larger than 0.1; the conversion yields the short
    // decimal that identifies the double, not its full binary expansion.
    EXPECT_EQ(Decimal::fromDouble(0.1), dec("0.1"));
    EXPECT_EQ(text(Decimal::fromDouble(1.0 / 3.0)), "0.3333333333333333");
    EXPECT_EQ(text(Decimal::fromDouble(-2.5e-7)), "-0.00000025");
    EXPECT_EQ(text(Decimal::fromDouble(1e21)), "1000000000000000000000");
    EXPECT_EQ(text(Decimal::fromDouble(-0.0)), "0");
    // Doubles reach further than Decimal at both ends: 5e-324 lies below the smallest step and
    // becomes zero, and 1e300 is too large and becomes not-a-number.
    EXPECT_EQ(text(Decimal::fromDouble(5e-324)), "0");
    EXPECT_TRUE(Decimal::fromDouble(1e300).isNaN());
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isNaN());
    EXPECT_TRUE(Decimal::fromDouble(-std::numeric_limits<double>::infinity()).isNaN());

    EXPECT_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(dec("-1234.5678").toDouble(), -1234.5678);
    EXPECT_EQ(dec("1e164").toDouble(), 1e164);
    EXPECT_EQ(Decimal().toDouble(), 0.0);
    EXPECT_TRUE(std::isnan(Decimal::notANumber().toDouble()));
}

TEST(DecimalText, ToInt64TruncatesTowardZero)
{
    struct Case
    {
        const char *input;
        std::optional<std::int64_t> expected;
    };
    // The fraction goes first and the range is checked afterwards, so the largest int64 with .9
    // added still converts. The negative side reaches one further than the positive:
    // -9223372036854775808 fits but its positive twin does not.
    const Case cases[] = {
        {"12.9", 12},
        {"-12.9", -12},
        {"0.5", 0},
        {"-0.999", 0},
        {"1e-100", 0},
        {"1e18", 1000000000000000000LL},
        {"-1e18", -1000000000000000000LL},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775807.9", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775809", std::nullopt},
        {"1e19", std::nullopt},
        {"1e100", std::nullopt},
        {"NaN", std::nullopt},
        {"0", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dec(c.input).toInt64(), c.expected) << c.input;
}

// --- Arithmetic --------------------------------------------------------------

enum class Op { Add, Sub, Mul, Div };

struct ArithmeticCase
{
    Op op;
    std::string a;
    std::string b;
    std::string expected;
    // Rows that leave out the last two members expect no condition and use the default behaviour.
    DecimalStatus status = DecimalStatus::Ok;
    DecimalBehavior behavior = DecimalBehavior::defaultBehavior();
};

// Operands go through `fromString`, so a row can pass not-a-number by giving any unreadable text.
Decimal apply(const ArithmeticCase &c, DecimalStatus *status)
{
    const Decimal a = Decimal::fromString(QString::fromStdString(c.a));
    const Decimal b = Decimal::fromString(QString::fromStdString(c.b));
    switch (c.op) {
    case Op::Add:
        return a.add(b, c.behavior, status);
    case Op::Sub:
        return a.subtract(b, c.behavior, status);
    case Op::Mul:
        return a.multiply(b, c.behavior, status);
    case Op::Div:
        return a.divide(b, c.behavior, status);
    }
    // Reached by none of the four operations; it gives the function a value on the path after the
    // switch.
    return {};
}

TEST(DecimalArithmetic, EdgeCases)
{
    // Raises when digits are lost, in addition to what the default raises. A raised condition
    // turns the result into not-a-number.
    DecimalBehavior exact;
    exact.raiseOnExactness = true;
    // With these conditions ignored the status stays Ok, but the result still shows what happened:
    // not-a-number after an overflow or a division by zero, and the rounded value, usually zero,
    // after an underflow.
    DecimalBehavior lenient;
    lenient.raiseOnOverflow = false;
    lenient.raiseOnUnderflow = false;
    lenient.raiseOnDivideByZero = false;
    // Down rounds toward negative infinity and Up toward positive infinity, not toward or away
    // from zero: -1/3 rounded Down ends in 4, and Up ends in 3.
    const DecimalBehavior down = behavior(DecimalBehavior::kNoScale, RoundingMode::Down);
    const DecimalBehavior up = behavior(DecimalBehavior::kNoScale, RoundingMode::Up);
    // A result exactly halfway goes to the even neighbour; anything else rounds to the nearest.
    const DecimalBehavior bankers = behavior(DecimalBehavior::kNoScale, RoundingMode::Bankers);
    // The largest mantissa, 10^38 - 1. Adding 0.5 to it would need a 39th digit, so the sum has to
    // be rounded.
    const std::string nines = repeat('9', 38);
    using S = DecimalStatus;

    // Rounding depends on the last of the 38 kept digits. For 1e40 that place is worth 1000, so
    // adding 500 is an exact tie: plain goes up, bankers stays at the even digit. A tiny operand
    // still matters to directed modes: 1e100 + 1e-100 rounded Up gains one unit of 10^63. For kMax
    // a unit is 10^127, so 5e126 is half of it and tips plain rounding into an overflow, while
    // Down stays at kMax. Underflow is raised only if the rounded product or quotient is zero, so
    // 1e-129 rounded Up gives kMin with status Ok.
    const ArithmeticCase cases[] = {
        {Op::Add, "0.1", "0.2", "0.3"},
        {Op::Add, "1", "-1", "0"},
        {Op::Add, "-1.5", "-2.25", "-3.75"},
        {Op::Add, "1234.56", "10.44", "1245"},
        {Op::Add, "0", "-7.5", "-7.5"},
        {Op::Sub, "1.1", "1.1", "0"},
        {Op::Sub, "0", "2", "-2"},
        {Op::Sub, "-3", "-5", "2"},
        {Op::Sub, "1e-128", "2e-128", "-" + kMin},
        // 38-digit mantissas: exact while it fits, rounded beyond.
        {Op::Add, nines, "1", "1" + repeat('0', 38)},
        {Op::Add, nines, "0.5", "1" + repeat('0', 38)},
        {Op::Add, nines, "0.5", "NaN", S::LossOfPrecision, exact},
        {Op::Add, nines, "0.4", nines},
        {Op::Add, "1" + repeat('0', 37), "0.5", "1" + repeat('0', 36) + "1"},
        {Op::Add, "1" + repeat('0', 37), "0.5", "1" + repeat('0', 37), S::Ok, bankers},
        {Op::Add, "1" + repeat('0', 36) + "1", "0.5", "1" + repeat('0', 36) + "2", S::Ok, bankers},
        {Op::Sub, "1" + repeat('0', 37), "0.5", nines.substr(1) + ".5"},
        {Op::Sub, "1" + repeat('0', 38), "0.5", nines, S::Ok, down},
        {Op::Sub, "1" + repeat('0', 38), "0.5", "1" + repeat('0', 38), S::Ok, up},
        // Operands far apart: the small one only rounds the big one.
        {Op::Add, "1e100", "1e-100", "1" + repeat('0', 100)},
        {Op::Add, "1e100", "1e-100", "1" + repeat('0', 36) + "1" + repeat('0', 63), S::Ok, up},
        {Op::Sub, "1e100", "1e-100", nines + repeat('0', 62), S::Ok, down},
        {Op::Sub, "1e100", "1e-100", "1" + repeat('0', 100), S::Ok, up},
        {Op::Sub, "1e100", "1e-100", "NaN", S::LossOfPrecision, exact},
        {Op::Add, "-1e100", "1e-100", "-" + nines + repeat('0', 62), S::Ok, up},
        {Op::Add, "1e40", "5e2", "10000000000000000000000000000000000001000"},
        {Op::Add, "1e40", "5e1", "1" + repeat('0', 40)},
        {Op::Add, "1e40", "5e2", "1" + repeat('0', 40), S::Ok, bankers},
        // Range limits.
        {Op::Add, kMax, kMax, "NaN", S::Overflow},
        {Op::Add, kMax, kMax, "NaN", S::Ok, lenient},
        {Op::Sub, "-" + kMax, "1e127", "NaN", S::Overflow},
        {Op::Add, kMax, "1", kMax},
        {Op::Add, kMax, "5e126", "NaN", S::Overflow},
        {Op::Add, kMax, "5e126", kMax, S::Ok, down},

        {Op::Mul, "1.5", "1.5", "2.25"},
        {Op::Mul, "-2", "3", "-6"},
        {Op::Mul, "-2", "-0.5", "1"},
        {Op::Mul, "0", "-5", "0"},
        {Op::Mul, "12.34", "1.0725", "13.23465"},
        {Op::Mul, nines, nines, nines.substr(1) + "8" + repeat('0', 38)},
        {Op::Mul, nines, nines, nines + repeat('0', 38), S::Ok, up},
        {Op::Mul, "-" + nines, nines, "-" + nines + repeat('0', 38), S::Ok, down},
        {Op::Mul, "18446744073709551616", "18446744073709551616", "340282366920938463463374607431768211460"},
        {Op::Mul, "1e-64", "1e-64", kMin},
        {Op::Mul, "1e-64", "1e-65", "NaN", S::Underflow},
        {Op::Mul, "1e-64", "1e-65", "0", S::Ok, lenient},
        {Op::Mul, "1e-64", "1e-65", kMin, S::Ok, up},
        {Op::Mul, "-1e-64", "1e-65", "-" + kMin, S::Ok, down},
        {Op::Mul, "5e-65", "1e-64", kMin},
        {Op::Mul, "1.5e-64", "1e-64", "0." + repeat('0', 127) + "2"},
        {Op::Mul, "1.5e-64", "1e-64", "NaN", S::LossOfPrecision, exact},
        {Op::Mul, "1e-100", "1e-100", "NaN", S::Underflow},
        {Op::Mul, "1e-100", "1e-100", "NaN", S::Underflow, exact},
        {Op::Mul, "1e100", "1e100", "NaN", S::Overflow},
        {Op::Mul, "1e100", "1e64", "1" + repeat('0', 164)},
        {Op::Mul, "1e100", "1e65", "NaN", S::Overflow},

        {Op::Div, "1", "3", "0." + repeat('3', 38)},
        {Op::Div, "2", "3", "0." + repeat('6', 37) + "7"},
        {Op::Div, "2", "3", "0." + repeat('6', 38), S::Ok, down},
        {Op::Div, "-1", "3", "-0." + repeat('3', 37) + "4", S::Ok, down},
        {Op::Div, "-1", "3", "-0." + repeat('3', 38), S::Ok, up},
        {Op::Div, "1", "3", "NaN", S::LossOfPrecision, exact},
        {Op::Div, "10", "4", "2.5"},
        {Op::Div, "10", "4", "2.5", S::Ok, exact},
        {Op::Div, "-7", "0.25", "-28"},
        {Op::Div, "0", "5", "0"},
        {Op::Div, "1", "8", "0.125"},
        {Op::Div, "100", "1e-27", "1" + repeat('0', 29)},
        {Op::Div, "1", "7", "0.14285714285714285714285714285714285714"},
        {Op::Div, nines, "7", "14285714285714285714285714285714285714"},
        {Op::Div, "1", nines, "0." + repeat('0', 37) + "1"},
        {Op::Div, "1", nines, "0." + repeat('0', 37) + "1" + repeat('0', 36) + "1", S::Ok, up},
        {Op::Div, "340282366920938463463374607431768211455", "18446744073709551617", "18446744073709551615"},
        {Op::Div, "1", "0", "NaN", S::DivideByZero},
        {Op::Div, "0", "0", "NaN", S::DivideByZero},
        {Op::Div, "-5", "0", "NaN", S::Ok, lenient},
        {Op::Div, "1e100", "1e-100", "NaN", S::Overflow},
        {Op::Div, "1e-100", "1e100", "NaN", S::Underflow},
        {Op::Div, "1e-100", "1e100", "0", S::Ok, lenient},

        // Not-a-number passes through every operation without a condition.
        {Op::Add, "NaN", "1", "NaN"},
        {Op::Sub, "1", "x", "NaN"},
        {Op::Mul, "NaN", "0", "NaN"},
        {Op::Div, "NaN", "0", "NaN"},
        {Op::Div, "1", "NaN", "NaN", S::Ok, exact},

        // The behaviour's scale applies after the 38-digit rounding.
        {Op::Add, "1.005", "0", "1.01", S::Ok, behavior(2)},
        {Op::Add, "0", "1.005", "1.01", S::Ok, behavior(2)},
        {Op::Mul, "12.34", "1.0725", "13.23", S::Ok, behavior(2)},
        {Op::Mul, "12.34", "1.0725", "13.24", S::Ok, behavior(2, RoundingMode::Up)},
        {Op::Div, "1", "3", "0.33", S::Ok, behavior(2)},
        {Op::Div, "-2", "3", "-0.67", S::Ok, behavior(2, RoundingMode::Down)},
        {Op::Div, "-2", "3", "-0.66", S::Ok, behavior(2, RoundingMode::Up)},
        {Op::Sub, "10", "0.001", "10", S::Ok, behavior(2)},
        {Op::Sub, "10", "0.001", "9.99", S::Ok, behavior(2, RoundingMode::Down)},
        {Op::Add, "1249", "0", "1200", S::Ok, behavior(-2)},
        {Op::Div, "1", "3", "NaN", S::LossOfPrecision, [] {
             // A third at two places loses digits, so with the exactness flag set the result is
             // not-a-number instead of 0.33.
             DecimalBehavior b = behavior(2);
             b.raiseOnExactness = true;
             return b;
         }()},
        {Op::Add, "1.25", "0", "NaN", S::LossOfPrecision, [] {
             // The sum 1.25 fits in 38 digits without loss; it is the scale of one place that
             // drops the 5 and raises.
             DecimalBehavior b = behavior(1);
             b.raiseOnExactness = true;
             return b;
         }()},
        {Op::Add, "1.2", "0", "1.2", S::Ok, [] {
             // Here the value already has a single place, so a scale combined with the exactness
             // flag raises nothing.
             DecimalBehavior b = behavior(1);
             b.raiseOnExactness = true;
             return b;
         }()},
    };
    for (const ArithmeticCase &c : cases) {
        DecimalStatus status = DecimalStatus::DivideByZero; // must be overwritten
        const Decimal result = apply(c, &status);
        const char *names[] = {"+", "-", "*", "/"};
        // The value and the status are checked separately, since not-a-number with status Ok is a
        // legitimate outcome for unreadable operands and ignored conditions.
        EXPECT_EQ(text(result), c.expected) << c.a << ' ' << names[int(c.op)] << ' ' << c.b;
        EXPECT_EQ(status, c.status) << c.a << ' ' << names[int(c.op)] << ' ' << c.b;
    }
}

TEST(DecimalArithmetic, OperatorsUseTheDefaultBehaviour)
{
    EXPECT_EQ(dec("2") + dec("3"), Decimal(5));
    EXPECT_EQ(dec("2") - dec("3"), Decimal(-1));
    EXPECT_EQ(dec("2") * dec("3"), Decimal(6));
    EXPECT_EQ(text(dec("2") / dec("3")), "0." + repeat('6', 37) + "7");
    // Operators have no way to hand back a status, so not-a-number is the only sign of a division
    // by zero.
    EXPECT_TRUE((Decimal(1) / Decimal(0)).isNaN());
    EXPECT_EQ(text(-dec("2.5")), "-2.5");

    Decimal total;
    // A thousand hundredths make exactly 10, because 0.01 is held exactly in base ten; binary
    // doubles would accumulate an error.
    for (int i = 0; i < 1000; ++i)
        total += dec("0.01");
    EXPECT_EQ(total, Decimal(10));
    total -= dec("10.5");
    EXPECT_EQ(text(total), "-0.5");
    EXPECT_EQ(text(total.abs()), "0.5");
    EXPECT_EQ(text(total.negated()), "0.5");
    EXPECT_TRUE(Decimal::notANumber().negated().isNaN());
}

TEST(DecimalArithmetic, StatusReportsTheMostSeriousRaisedCondition)
{
    // Starts with the default flags, which include underflow, and adds exactness, so a product
    // that vanishes meets two raised conditions at once.
    DecimalBehavior b;
    b.raiseOnExactness = true;
    DecimalStatus status = DecimalStatus::Ok;
    // An underflow is also a loss of precision; the underflow is reported.
    EXPECT_TRUE(dec("1e-100").multiply(dec("1e-100"), b, &status).isNaN());
    EXPECT_EQ(status, DecimalStatus::Underflow);
    // With underflow ignored the loss of precision still raises.
    b.raiseOnUnderflow = false;
    // Switching off one flag does not hide the other: 10^-200 still cannot be held exactly.
    EXPECT_TRUE(dec("1e-100").multiply(dec("1e-100"), b, &status).isNaN());
    EXPECT_EQ(status, DecimalStatus::LossOfPrecision);
    // Exact results raise nothing, and a null status is allowed.
    EXPECT_EQ(dec("1.5").multiply(dec("2"), b, nullptr), Decimal(3));

    // By now `b` raises on lost precision and no longer on underflow; `raises` answers from those
    // flags, and Ok is not a condition.
    EXPECT_FALSE(b.raises(DecimalStatus::Ok));
    EXPECT_TRUE(b.raises(DecimalStatus::LossOfPrecision));
    EXPECT_FALSE(b.raises(DecimalStatus::Underflow));
    EXPECT_TRUE(DecimalBehavior::defaultBehavior().raises(DecimalStatus::Overflow));
    EXPECT_TRUE(DecimalBehavior::defaultBehavior().raises(DecimalStatus::DivideByZero));
    // Rounding is normal under the default behaviour, so lost digits are not raised there.
    EXPECT_FALSE(DecimalBehavior::defaultBehavior().raises(DecimalStatus::LossOfPrecision));
    EXPECT_EQ(mirvo::decimalStatusDescription(DecimalStatus::DivideByZero), QStringLiteral("Division by zero"));
    EXPECT_EQ(mirvo::decimalStatusDescription(DecimalStatus::LossOfPrecision), QStringLiteral("Loss of precision"));
}

TEST(DecimalArithmetic, Power)
{
    struct Case
    {
        const char *base;
        unsigned exponent;
        std::string expected;
        DecimalStatus status = DecimalStatus::Ok;
    };
    // Any number to the power 0 is 1, zero included, but not-a-number stays what it is. Exponents
    // near four billion would take far too long with one multiplication per unit, and they must
    // still end in the right sign, overflow or underflow. 10^164 and 0.1^128 are the last powers
    // that fit; one step further raises.
    const Case cases[] = {
        {"2", 10, "1024"},
        {"2", 0, "1"},
        {"0", 0, "1"},
        {"0", 5, "0"},
        {"-2", 3, "-8"},
        {"-2", 4, "16"},
        {"1.1", 2, "1.21"},
        {"1.05", 3, "1.157625"},
        {"-0.5", 5, "-0.03125"},
        {"1", 4000000000u, "1"},
        {"-1", 4000000001u, "-1"},
        // Only the last multiplication rounds: 2^127 has 39 digits.
        {"2", 127, "170141183460469231731687303715884105730"},
        {"10", 164, "1" + repeat('0', 164)},
        {"10", 165, "NaN", DecimalStatus::Overflow},
        {"10", 4000000000u, "NaN", DecimalStatus::Overflow},
        {"0.1", 128, kMin},
        {"0.1", 129, "NaN", DecimalStatus::Underflow},
        {"0.5", 4000000000u, "NaN", DecimalStatus::Underflow},
        {"NaN", 0, "NaN"},
        {"NaN", 3, "NaN"},
    };
    for (const Case &c : cases) {
        // Preset to a status no row expects, so a call that fails to write it is noticed.
        DecimalStatus status = DecimalStatus::DivideByZero;
        const Decimal result = dec(c.base).power(c.exponent, DecimalBehavior::defaultBehavior(), &status);
        EXPECT_EQ(text(result), c.expected) << c.base << '^' << c.exponent;
        EXPECT_EQ(status, c.status) << c.base << '^' << c.exponent;
    }
    // The square is 1.010025. Three places leave 1.010, printed without its final zero, and Up
    // makes it 1.011.
    EXPECT_EQ(text(dec("1.005").power(2, behavior(3))), "1.01");
    EXPECT_EQ(text(dec("1.005").power(2, behavior(3, RoundingMode::Up))), "1.011");
}

TEST(DecimalArithmetic, MultiplyByPowerOf10)
{
    DecimalStatus status = DecimalStatus::Ok;
    EXPECT_EQ(text(dec("1.5").multiplyByPowerOf10(2)), "150");
    EXPECT_EQ(text(dec("-1.5").multiplyByPowerOf10(-3)), "-0.0015");
    EXPECT_EQ(text(dec("1.5").multiplyByPowerOf10(0)), "1.5");
    // 1.5 * 10^-128 lies halfway between one and two of the smallest steps, and plain rounding
    // takes it up to two.
    EXPECT_EQ(text(dec("1.5").multiplyByPowerOf10(-128)), "0." + repeat('0', 127) + "2");
    EXPECT_TRUE(dec("1").multiplyByPowerOf10(200, DecimalBehavior::defaultBehavior(), &status).isNaN());
    EXPECT_EQ(status, DecimalStatus::Overflow);
    EXPECT_TRUE(dec("1").multiplyByPowerOf10(-200, DecimalBehavior::defaultBehavior(), &status).isNaN());
    EXPECT_EQ(status, DecimalStatus::Underflow);
    // The shift is added to the number's own exponent, and at the largest int that must come out
    // as too large rather than wrap around.
    EXPECT_TRUE(dec("1").multiplyByPowerOf10(std::numeric_limits<int>::max()).isNaN());
    // The shift comes first and the scale second: 1.2345 becomes 12.345 and then 12.35.
    EXPECT_EQ(text(dec("1.2345").multiplyByPowerOf10(1, behavior(2))), "12.35");
    // Zero has no magnitude to shift, so even 10^500 leaves it zero instead of overflowing.
    EXPECT_EQ(text(Decimal().multiplyByPowerOf10(500)), "0");
}

// --- Rounding ----------------------------------------------------------------

struct RoundingCase
{
    const char *value;
    // Counts the places kept after the decimal point; a negative scale rounds to tens, hundreds
    // and so on.
    int scale;
    const char *plain;
    const char *down;
    const char *up;
    const char *bankers;
};

TEST(DecimalRounding, FourModesAtSeveralScales)
{
    // Ties separate the modes. For -1.25 at one place, Plain goes away from zero to -1.3, Down to
    // the lower -1.3, Up to the higher -1.2, and Bankers to the even -1.2. At scale -2 the unit is
    // 100, so 1250 is 12.5 units and becomes 1300, 1200, 1300 and 1200. A negative value that
    // rounds to nothing prints as 0 without a sign, and a scale of 130, finer than the smallest
    // step, changes nothing.
    const RoundingCase cases[] = {
        {"-1.25", 1, "-1.3", "-1.3", "-1.2", "-1.2"},
        {"1.25", 1, "1.3", "1.2", "1.3", "1.2"},
        {"1.35", 1, "1.4", "1.3", "1.4", "1.4"},
        {"2.345", 2, "2.35", "2.34", "2.35", "2.34"},
        {"-10.005", 2, "-10.01", "-10.01", "-10", "-10"},
        {"1.005", 2, "1.01", "1", "1.01", "1"},
        {"1.015", 2, "1.02", "1.01", "1.02", "1.02"},
        {"-1.015", 2, "-1.02", "-1.02", "-1.01", "-1.02"},
        {"1.2251", 2, "1.23", "1.22", "1.23", "1.23"},
        {"-1.2249", 2, "-1.22", "-1.23", "-1.22", "-1.22"},
        {"2.5", 0, "3", "2", "3", "2"},
        {"-2.5", 0, "-3", "-3", "-2", "-2"},
        {"3.5", 0, "4", "3", "4", "4"},
        {"0.5", 0, "1", "0", "1", "0"},
        {"-0.4", 0, "0", "-1", "0", "0"},
        {"-0.6", 0, "-1", "-1", "0", "-1"},
        {"0.004", 2, "0", "0", "0.01", "0"},
        {"-0.004", 2, "0", "-0.01", "0", "0"},
        {"9.999", 2, "10", "9.99", "10", "10"},
        {"-9.995", 2, "-10", "-10", "-9.99", "-10"},
        {"7", 2, "7", "7", "7", "7"},
        {"-7.1", 1, "-7.1", "-7.1", "-7.1", "-7.1"},
        {"1234.5678", 0, "1235", "1234", "1235", "1235"},
        {"1234.5678", 1, "1234.6", "1234.5", "1234.6", "1234.6"},
        {"1234.5678", 2, "1234.57", "1234.56", "1234.57", "1234.57"},
        {"1250", -2, "1300", "1200", "1300", "1200"},
        {"-1350", -2, "-1400", "-1400", "-1300", "-1400"},
        {"49", -2, "0", "0", "100", "0"},
        {"0.1", 130, "0.1", "0.1", "0.1", "0.1"},
        {"0", 2, "0", "0", "0", "0"},
    };
    // The same order as the `expected` array in the loop, which is picked by the same index.
    const RoundingMode modes[] = {RoundingMode::Plain, RoundingMode::Down, RoundingMode::Up, RoundingMode::Bankers};
    for (const RoundingCase &c : cases) {
        const char *expected[] = {c.plain, c.down, c.up, c.bankers};
        for (int m = 0; m < 4; ++m) {
            DecimalStatus status = DecimalStatus::DivideByZero;
            const Decimal r = dec(c.value).rounded(c.scale, modes[m], &status);
            EXPECT_EQ(text(r), expected[m]) << c.value << " scale " << c.scale << " mode " << m;
            // Rounding drops digits in many of these rows, yet the status stays Ok because loss of
            // precision is not raised here.
            EXPECT_EQ(status, DecimalStatus::Ok);
            // The overload that takes a behaviour must agree with the one that takes a scale and a
            // mode.
            EXPECT_EQ(text(dec(c.value).rounded(behavior(c.scale, modes[m]))), expected[m]);
        }
    }
}

TEST(DecimalRounding, EdgesOfTheRange)
{
    DecimalStatus status = DecimalStatus::Ok;
    const Decimal max = Decimal::fromString(QString::fromStdString(kMax));
    // At scale -128 the last of the 38 nines falls away. Rounding up carries through the remaining
    // 37 and gives 10^165, which is out of range; rounding down leaves 37 nines and 128 zeros.
    EXPECT_TRUE(max.rounded(-128, RoundingMode::Up, &status).isNaN());
    EXPECT_EQ(status, DecimalStatus::Overflow);
    EXPECT_EQ(text(max.rounded(-128, RoundingMode::Down, &status)), repeat('9', 37) + repeat('0', 128));
    EXPECT_EQ(status, DecimalStatus::Ok);
    // The last digit of this number stands for 10^127, so scale -127 has nothing to remove.
    EXPECT_EQ(text(max.rounded(-127, RoundingMode::Plain)), kMax);
    // Up from 1 is the next multiple of 10^32768, which no Decimal holds, while Down is simply
    // zero.
    EXPECT_TRUE(dec("1").rounded(-32768, RoundingMode::Up).isNaN());
    EXPECT_EQ(text(dec("1").rounded(-32768, RoundingMode::Down)), "0");
    // The smallest int has no positive counterpart, so a scale must not be negated carelessly.
    EXPECT_TRUE(dec("1").rounded(std::numeric_limits<int>::min(), RoundingMode::Up).isNaN());
    EXPECT_EQ(text(dec("-1.5").rounded(std::numeric_limits<int>::max(), RoundingMode::Up)), "-1.5");
    EXPECT_EQ(text(dec("12.5").rounded(DecimalBehavior::defaultBehavior())), "12.5");
    EXPECT_TRUE(Decimal::notANumber().rounded(2, RoundingMode::Plain).isNaN());

    DecimalBehavior exact = behavior(1);
    exact.raiseOnExactness = true;
    // Rounding to a scale can raise too: 1.25 does not fit one place, so it gives not-a-number
    // instead of a rounded value.
    EXPECT_TRUE(dec("1.25").rounded(exact, &status).isNaN());
    EXPECT_EQ(status, DecimalStatus::LossOfPrecision);
}

// --- Comparison --------------------------------------------------------------

TEST(DecimalCompare, OrdersNumbersWithNaNFirst)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Neither the exponent nor the mantissa decides on its own. 1e127 is 10 * 10^126, so it lies
    // below 99e126 but above 9e126. Among negative numbers the larger magnitude is the smaller
    // value, and not-a-number comes before even the most negative number.
    const Case cases[] = {
        {"NaN", "NaN", 0},
        {"NaN", "-1e164", -1},
        {"-1e164", "NaN", 1},
        {"NaN", "0", -1},
        {"-1", "0", -1},
        {"0", "0.5", -1},
        {"0.5", "1", -1},
        {"1.5", "1.50", 0},
        {"10", "9.99999", 1},
        {"-10", "-9.99999", -1},
        {"-2", "-1.5", -1},
        {"1e127", "99e126", -1},
        {"1e127", "9e126", 1},
        {"99e126", "1e128", -1},
        {"123.456", "123.4560000001", -1},
        {"123456", "123.456e3", 0},
        {"0.1", "0.09999999999999999999999999999999999999", 1},
        {"1e-128", "0", 1},
        {"-1e-128", "0", -1},
        {"-0", "0", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dec(c.a).compare(dec(c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, which also covers the opposite exponent order
        // for each pair.
        EXPECT_EQ(dec(c.b).compare(dec(c.a)), -c.expected) << c.b << " vs " << c.a;
    }
    // Unlike a floating-point NaN, not-a-number equals itself and has a fixed place in front.
    // Sorting and hashing depend on that, because std::sort needs a consistent order over all the
    // values.
    EXPECT_TRUE(Decimal::notANumber() == Decimal::notANumber());
    EXPECT_TRUE(Decimal::notANumber() < Decimal(-5));
    EXPECT_TRUE(dec("2.5") > dec("2.49"));

    // Mixes signs, magnitudes far apart, zero and not-a-number, so the sort has to combine the
    // pairwise rules above.
    std::vector<Decimal> values = {dec("3"), dec("NaN"), dec("-1.5"), dec("0"), dec("1e-100"), dec("-1e100"),
                                   dec("2.999")};
    std::sort(values.begin(), values.end());
    std::vector<std::string> texts;
    for (const Decimal &d : values)
        texts.push_back(text(d));
    EXPECT_EQ(texts[0], "NaN");
    EXPECT_EQ(texts[1], "-1" + repeat('0', 100));
    EXPECT_EQ(texts[2], "-1.5");
    EXPECT_EQ(texts[3], "0");
    EXPECT_EQ(texts[5], "2.999");
    EXPECT_EQ(texts[6], "3");
}

TEST(DecimalCompare, SignAndPredicates)
{
    EXPECT_EQ(dec("-3").sign(), -1);
    EXPECT_EQ(dec("3").sign(), 1);
    // A sign of 0 does not prove that a value is zero: not-a-number reports it as well, so callers
    // have to ask `isZero` or `isNaN`.
    EXPECT_EQ(Decimal::notANumber().sign(), 0);
    EXPECT_TRUE(dec("-3").isNegative());
    EXPECT_FALSE(Decimal::notANumber().isNegative());
    EXPECT_FALSE(Decimal::notANumber().isZero());
    EXPECT_TRUE(Decimal().isZero());
    EXPECT_EQ(Decimal::one(), dec("1.000"));
}

// --- The 256-bit helper ------------------------------------------------------

TEST(DecimalWideInteger, DivisionReconstructsTheDividend)
{
    using mirvo::detail::u128;
    using mirvo::detail::UInt256;
    // A fixed seed again, so the case number in a failure message points to the same operands on
    // the next run.
    std::mt19937_64 random(20240611);
    // Yields a random value of at most `bits` bits. The full width is handled separately because
    // shifting a 128-bit value by 128 is undefined.
    const auto next128 = [&](int bits) {
        u128 v = (u128(random()) << 64) | random();
        return bits >= 128 ? v : v & ((u128(1) << bits) - 1);
    };
    for (int i = 0; i < 20000; ++i) {
        UInt256 n;
        for (auto &limb : n.limb)
            limb = random();
        // Clears the top 64 bits in each third case, so shorter dividends are covered too.
        if (i % 3 == 0)
            n.limb[3] = 0;
        // Draws the divisor's width first, from 1 to 128 bits; drawing the value directly would
        // almost always give a wide divisor.
        const int bits = 1 + int(random() % 128);
        u128 d = next128(bits);
        // Masking can leave zero, by which nothing can be divided.
        if (d == 0)
            d = 1;
        if (i % 7 == 0)
            d = (u128(1) << 127) | (d >> 1); // the top bit set: no normalising shift
        u128 r;
        const UInt256 q = mirvo::detail::divide(n, d, &r);
        // Together with q * d + r == n this fixes the answer: only one quotient has a remainder
        // smaller than the divisor.
        ASSERT_LT(r, d);
        // q × d + r == n, limb by limb.
        UInt256 back = UInt256::multiply(q.low128(), d);
        // `multiply` takes two 128-bit factors, so a wider quotient is handled in halves, as q =
        // low + high * 2^128.
        if (!q.fits128()) {
            UInt256 high = UInt256::multiply(u128(q.limb[2]) | (u128(q.limb[3]) << 64), d);
            // q * d is at most n, which is below 2^256, so the product of the upper half has to
            // fit in 128 bits.
            ASSERT_EQ(high.limb[2] | high.limb[3], 0u);
            // Moving the product up by two 64-bit limbs multiplies it by 2^128, which gives the
            // upper half its proper weight before it is added.
            UInt256 shifted;
            shifted.limb[2] = high.limb[0];
            shifted.limb[3] = high.limb[1];
            back.add(shifted);
        }
        // Adding the remainder must restore the dividend exactly, which the comparison below
        // checks across all four limbs.
        back.add(UInt256(r));
        ASSERT_EQ(back.compare(n), 0) << "case " << i;
    }
}
