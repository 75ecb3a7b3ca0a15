/*
 * Checks the helpers for money amounts held as mirvo::Decimal: sign tests and negation, reading
 * amounts from loosely typed text and from variants, and writing them for a locale. kParseCases
 * feeds both the lenient and the exact reader, so a new row has to suit both; 1e999 is the one row
 * where they differ. Tests whose output depends on the locale pin it with LocaleScope, and the
 * round-trip test passes written text back to the lenient reader.
 */
#include "base/QVTFNSDecimalNumber_Utils.h"
#include "base/QVTLocalizedNumberFormatter.h"
#include "base/XNSDecimalNumber.h"

#include "locale/Locale.h"

#include "OutsideNumbers.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <ostream>
#include <thread>
#include <vector>

using mirvo::Decimal;
using mirvo::Locale;

namespace {

// Amounts are given as text so that 0.1 or a 38-digit number arrives with its digits exact, which
// a double literal could not manage.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Pins the user's locale for a test and gives the previous one back.
class LocaleScope
{
public:
    // The previous locale is saved in the initialiser list, before the body replaces it.
    explicit LocaleScope(const char *identifier) : m_saved(Locale::current())
    {
        Locale::setCurrent(Locale(QString::fromLatin1(identifier)));
    }
    // Restores whatever was current at construction, so scopes must end in the reverse order of
    // their creation, as nested blocks do.
    ~LocaleScope() { Locale::setCurrent(m_saved); }

private:
    Locale m_saved;
};

} // namespace

namespace mirvo {
// Googletest finds PrintTo through the namespace of the argument's type, so it has to stand in
// mirvo and not in the unnamed namespace above.
void PrintTo(const Decimal &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}
} // namespace mirvo

TEST(AmountSignTest, TestsAgainstZero)
{
    struct Case
    {
        Decimal amount;
        int compare;
        bool positive, negative, zero, positiveOrZero, negativeOrZero;
    };
    // The five flags follow from `compare`: -1 sets negative and negativeOrZero, 0 sets zero and
    // both OrZero flags, 1 sets positive and positiveOrZero. A minus sign on zero changes nothing.
    const Case cases[] = {
        {dec("-3"), -1, false, true, false, false, true},
        {dec("0"), 0, false, false, true, true, true},
        {dec("-0.0"), 0, false, false, true, true, true},
        {dec("0.0001"), 1, true, false, false, true, false},
        // Not-a-number orders before every number, so it tests as negative.
        {Decimal::notANumber(), -1, false, true, false, false, true},
    };
    for (const Case &c : cases) {
        const QByteArray name = c.amount.toString().toLatin1();
        EXPECT_EQ(qvtfCompareWithZero(c.amount), c.compare) << name.constData();
        EXPECT_EQ(qvtfIsPositiveNumber(c.amount), c.positive) << name.constData();
        EXPECT_EQ(qvtfIsNegitiveNumber(c.amount), c.negative) << name.constData();
        EXPECT_EQ(qvtfIsZero(c.amount), c.zero) << name.constData();
        EXPECT_EQ(qvtfIsPositiveNumberOrZero(c.amount), c.positiveOrZero) << name.constData();
        EXPECT_EQ(qvtfIsNegitiveNumberOrZero(c.amount), c.negativeOrZero) << name.constData();

        // A present optional answers as its value does.
        const std::optional<Decimal> present = c.amount;
        EXPECT_EQ(qvtfIsZero(present), c.zero) << name.constData();
        EXPECT_EQ(qvtfIsNegitiveNumberOrZero(present), c.negativeOrZero) << name.constData();
    }
}

// An absent amount is not the same as zero: even the two OrZero tests say no. A caller therefore
// cannot take "not positive" to mean "negative or zero" for an optional.
TEST(AmountSignTest, AbsentAmountsAnswerNoAndNegateToNone)
{
    const std::optional<Decimal> none;
    EXPECT_FALSE(qvtfIsPositiveNumber(none));
    EXPECT_FALSE(qvtfIsNegitiveNumber(none));
    EXPECT_FALSE(qvtfIsZero(none));
    EXPECT_FALSE(qvtfIsPositiveNumberOrZero(none));
    EXPECT_FALSE(qvtfIsNegitiveNumberOrZero(none));
    EXPECT_EQ(qvtfDecimalNumberByNegatingNumber(none), std::nullopt);
    EXPECT_EQ(qvtfDecimalNumberByNegatingNumber(std::optional<Decimal>(dec("2.5"))), dec("-2.5"));
}

TEST(AmountSignTest, NegationAbsoluteValueAndReversal)
{
    EXPECT_EQ(qvtfDecimalNumberByNegatingNumber(dec("-3")), dec("3"));
    EXPECT_EQ(qvtfDecimalNumberByNegatingNumber(dec("12.34")), dec("-12.34"));
    EXPECT_TRUE(qvtfIsZero(qvtfDecimalNumberByNegatingNumber(Decimal())));
    EXPECT_TRUE(qvtfDecimalNumberByNegatingNumber(Decimal::notANumber()).isNaN());

    EXPECT_EQ(absoluteValue(dec("-3")), dec("3"));
    EXPECT_EQ(absoluteValue(dec("7.5")), dec("7.5"));
    EXPECT_TRUE(absoluteValue(Decimal()).isZero());
    EXPECT_EQ(decimalNumberByReversingSign(dec("-0.01")), dec("0.01"));
    // A long run of nines shows that the reversal keeps every digit and does not round.
    EXPECT_EQ(decimalNumberByReversingSign(dec("99999999999999999999999999999999999999")),
              dec("-99999999999999999999999999999999999999"));
}

TEST(AmountSignTest, SharedOneAndTextConversion)
{
    EXPECT_EQ(qvtfOne(), Decimal(1));
    // Equality alone would not fix the representation, since 10 with exponent -1 is also one;
    // mantissa and exponent are therefore checked separately.
    EXPECT_EQ(qvtfOne().mantissa(), 1u);
    EXPECT_EQ(qvtfOne().exponent(), 0);
    EXPECT_EQ(&qvtfOne(), &qvtfOne()) << "made once";

    EXPECT_EQ(qvtfDecimalNumberWithString(QString()), std::nullopt);
    EXPECT_EQ(qvtfDecimalNumberWithString(u("")), std::nullopt);
    EXPECT_EQ(qvtfDecimalNumberWithString(u("abc")), std::nullopt);
    EXPECT_EQ(qvtfDecimalNumberWithString(u("12.5")), dec("12.5"));
    EXPECT_EQ(qvtfDecimalNumberWithString(u("-0.25")), dec("-0.25"));
    // Reading stops at the comma and keeps the 1 before it, whereas "abc" has no leading number
    // and gives nullopt. The currency reader differs: it takes the comma in "12,5" as the decimal
    // separator.
    EXPECT_EQ(qvtfDecimalNumberWithString(u("1,5")), dec("1")) << "\".\" is the only separator";
}

namespace {

// `expected` is compared with toString(), so a row fixes the digits as well as the value:
// "1'234.50" must come out as 1234.5, without the trailing zero.
struct ParseCase
{
    const char *text;
    const char *expected;
};

// The rows fix how a separator is understood. A lone comma with one or two digits after it is the
// decimal separator ("12,5" gives 12.5), with three it groups ("1,234" gives 1234). When both
// kinds occur, the later one is the decimal separator, so "1.234,56" and "$1,234.56" both give
// 1234.56. Text without a readable amount gives 0, and so does "(12.34)": parentheses do not mean
// a negative amount.
const ParseCase kParseCases[] = {
    {"$1,234.56", "1234.56"},
    {"1.234,56", "1234.56"},
    {"-1.234,56", "-1234.56"},
    {"1'234.50", "1234.5"},
    {"12,5", "12.5"},
    {"1,234", "1234"},
    {"1.234", "1.234"},   // the period stays: the last three hold none
    {"1.2345", "1.2345"},
    {"1 234,56", "1234.56"},
    {"1\u00a0234,56", "1234.56"},
    {"+5", "5"},          // the plus sign is trimmed as a symbol
    {"-5", "-5"},
    {"(12.34)", "0"},
    {"$ $", "0"},
    {"0.00", "0"},
    {"", "0"},
    {" \t\n ", "0"},
    {"abc", "0"},
    {".5", "0.5"},        // through the fallback, read as a decimal
    {"12abc", "12"},
    {"1,234,567.89", "1234567.89"},
    {"1.234.567,89", "1234567.89"},
    {"  $ 1,234.56 \n", "1234.56"},
    {"\u20ac 1.234,56", "1234.56"},
    {"1.234,56 \u20ac", "1234.56"},
    {"\U0001f4b012.50", "12.5"}, // a symbol outside the BMP is trimmed whole
    {"12345678901234567890.12", "12345678901234567890.12"},
    {"1e3", "1000"},
    {"1e999", "0"},
    // A leading sign does not move the grouping window.
    {"-1,234", "-1234"},
    {"-1,234,567", "-1234567"},
    {"-1,234.56", "-1234.56"},
    {"-12,5", "-12.5"},
    // Grouping as this system's own locale data writes it.
    {"1\u202f234,56", "1234.56"},
    {"1\u2019234.50", "1234.5"},
    {"-1\u2019234.50", "-1234.5"},
};

} // namespace

TEST(AmountParseTest, ReadsAmountTextLeniently)
{
    for (const ParseCase &c : kParseCases) {
        EXPECT_EQ(decimalNumberFromCurrencyString(u(c.text)).toString(), QString::fromLatin1(c.expected))
            << "text: " << c.text;
    }
    EXPECT_TRUE(decimalNumberFromCurrencyString(QString()).isZero());
}

TEST(AmountParseTest, PlainAmountsReadAsTheGeneralRulesReadThem)
{
    // A leading blank takes a text off the quick path for plain amounts; both
    // readings must agree, value and digits.
    const char *const texts[] = {"7",     "-7",   "1,5",   "1.5",  "-1,5",   "12,50", "-12.50", "1234,5",
                                 "0,00",  "0",    "-0.5",  "1.234", "1,234", "12,345", "007",   "123456789012345678901234567.89"};
    // The two readings are only held against each other here; the values themselves are fixed by
    // kParseCases. The texts include commas that group ("12,345"), commas that mark decimals
    // ("12,50") and leading zeros ("007").
    for (const char *text : texts) {
        const QString plain = QString::fromLatin1(text);
        EXPECT_EQ(decimalNumberFromCurrencyString(plain).toString(),
                  decimalNumberFromCurrencyString(QLatin1Char(' ') + plain).toString())
            << "text: " << text;
    }
}

TEST(AmountParseTest, BrokenAndHugeTextsGiveANumber)
{
    // The middle two are halves of a surrogate pair, each used without its partner. The first two
    // elements make a 5 followed by a lone high half, which is dropped; the last two make a lone
    // low half before the 1, which yields zero.
    const QChar lone[] = {QChar('5'), QChar(0xd800), QChar(0xdc00), QChar('1')};
    EXPECT_EQ(decimalNumberFromCurrencyString(QString(lone, 2)), Decimal(5));
    EXPECT_TRUE(decimalNumberFromCurrencyString(QString(lone + 2, 2)).isZero());
    // Only the absence of not-a-number is required here.
    EXPECT_FALSE(decimalNumberFromCurrencyString(QString(100000, QLatin1Char('9'))).isNaN());
    EXPECT_TRUE(decimalNumberFromCurrencyString(QString(100000, QLatin1Char(','))).isZero());
    EXPECT_TRUE(decimalNumberFromCurrencyString(QString(100000, QLatin1Char('$'))).isZero());
}

TEST(AmountParseTest, ExactReadingLeavesOutOnlyNumbersTheDecimalCannotHold)
{
    // Every text the lenient reading gives a value for reads the same, but
    // for a number too large, which it reads as zero.
    for (const ParseCase &c : kParseCases) {
        const std::optional<Decimal> exact = exactDecimalFromCurrencyString(u(c.text));
        // The exact reader reports a number that is too large as absent, where the lenient one
        // says 0; this keeps an overflow distinguishable from a real zero.
        if (QByteArray(c.text) == "1e999") {
            EXPECT_FALSE(exact);
            continue;
        }
        ASSERT_TRUE(exact) << "text: " << c.text;
        EXPECT_EQ(exact->toString(), QString::fromLatin1(c.expected)) << "text: " << c.text;
    }
    // Text with nothing in it still reads as zero; nullopt is kept for numbers that do not fit.
    EXPECT_EQ(exactDecimalFromCurrencyString(QString()), Decimal());
    EXPECT_FALSE(exactDecimalFromCurrencyString(QString(100000, QLatin1Char('9'))));
    // This text has 40 significant digits and is refused, not rounded. The next has just one, but
    // as 1 followed by 203 zeros it is too large. The last has 38 digits before the point and is
    // read, its .00 costing nothing.
    EXPECT_FALSE(exactDecimalFromCurrencyString(QStringLiteral("$1,234.567890123456789012345678901234567891")));
    EXPECT_FALSE(exactDecimalFromCurrencyString(QStringLiteral("1,000") + QString(200, QLatin1Char('0'))));
    EXPECT_EQ(exactDecimalFromCurrencyString(QStringLiteral("12,345,678,901,234,567,890,123,456,789,012,345,678.00")),
              dec("12345678901234567890123456789012345678"));
}

TEST(AmountParseTest, ExactReadingAcrossTheExponentRange)
{
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        // Each number is read bare and again with blanks and a currency sign, which keeps the
        // second form off the quick path for plain amounts.
        for (const QString &text : {c.text, QStringLiteral("  $") + c.text + QStringLiteral(" ")}) {
            const std::optional<Decimal> read = exactDecimalFromCurrencyString(text);
            const std::optional<QString> exact = c.exactText();
            // What the decimal holds is read, and only that.
            ASSERT_EQ(read.has_value(), exact.has_value())
                << text.toStdString() << " read as " << (read ? read->toString().toStdString() : "missing");
            if (read) {
                EXPECT_FALSE(read->isNaN()) << text.toStdString();
                EXPECT_EQ(read->toString(), *exact) << text.toStdString();
            }
            // The lenient reading never gives not-a-number either.
            EXPECT_FALSE(decimalNumberFromCurrencyString(text).isNaN()) << text.toStdString();
        }
    }
}

// Unlike the currency reader, which gives 0 for them, this conversion turns unreadable and empty
// texts into not-a-number. Only a variant that holds nothing at all becomes zero.
TEST(AmountParseTest, MakesDecimalsFromVariants)
{
    EXPECT_TRUE(makeDecimalFromNumber(QVariant()).isZero());
    EXPECT_TRUE(makeDecimalFromNumber(QVariant(QString())).isNaN()) << "a text, although empty";
    EXPECT_EQ(makeDecimalFromNumber(QVariant::fromValue(dec("123.456789012345678901234567"))),
              dec("123.456789012345678901234567"));
    EXPECT_EQ(makeDecimalFromNumber(QVariant(42)), Decimal(42));
    EXPECT_EQ(makeDecimalFromNumber(QVariant(0.1)), dec("0.1")) << "through its shortest text";
    EXPECT_EQ(makeDecimalFromNumber(QVariant(u("12.5"))), dec("12.5"));
    EXPECT_EQ(makeDecimalFromNumber(QVariant(true)), Decimal(1));
    EXPECT_TRUE(makeDecimalFromNumber(QVariant(u("abc"))).isNaN());
}

namespace {

// The locale is left empty by the test of stringRepresentation, which does not read it.
struct TextCase
{
    const char *locale;
    const char *amount;
    const char *expected;
};

// The rows differ in more than separators: ja_JP shows no fraction digits, and hi_IN groups the
// last three digits and then pairs, so 1234567.5 becomes 12,34,567.50.
const TextCase kTextCases[] = {
    {"en_US", "1234.5", "1,234.50"},
    {"en_US", "-1234.5", "-1,234.50"},
    {"en_US", "0", "0.00"},
    {"ja_JP", "0", "0"},
    {"ja_JP", "-1234", "-1,234"},
    {"de_DE", "1234.5", "1.234,50"},
    {"de_DE", "-1234.5", "-1.234,50"},
    {"de_DE", "0", "0,00"},
    {"de_CH", "1234.5", "1\u2019234.50"},
    {"de_CH", "-1234.5", "-1\u2019234.50"},
    {"fr_FR", "-1234.5", "-1\u202f234,50"},
    {"hi_IN", "1234567.5", "12,34,567.50"},
    {"hi_IN", "-1234.5", "-1,234.50"},
    {"hi_IN", "0", "0.00"},
};

} // namespace

TEST(AmountTextTest, WritesAmountsInTheUsersLocale)
{
    for (const TextCase &c : kTextCases) {
        // Made anew for each row, so every locale is undone before the next is set and the order
        // of the rows does not matter.
        const LocaleScope scope(c.locale);
        EXPECT_EQ(localizedString(dec(c.amount)), u(c.expected)) << c.locale << " " << c.amount;
    }
}

TEST(AmountTextTest, AmountTextReadsBackAsTheSameAmount)
{
    for (const char *locale : {"en_US", "de_DE", "de_CH", "fr_FR", "hi_IN", "ja_JP"}) {
        const LocaleScope scope(locale);
        for (const char *amount : {"1234567.5", "-1234567.5", "-1234", "0.5", "-12"}) {
            const Decimal value = dec(amount);
            // Yen text has no fraction, so what reads back is the rounded amount. Halves go to the
            // even neighbour: 1234567.5 is expected as 1234568, and 0.5 as 0.
            const Decimal shown = QString::fromLatin1(locale) == QLatin1String("ja_JP")
                ? value.rounded(0, mirvo::RoundingMode::Bankers)
                : value;
            EXPECT_EQ(decimalNumberFromCurrencyString(localizedString(value)), shown)
                << locale << " " << amount << " shown as " << localizedString(value).toStdString();
        }
    }
}

TEST(AmountTextTest, WritesAmountsWithoutGrouping)
{
    {
        const LocaleScope scope("en_US");
        EXPECT_EQ(localizedStringWithoutThousandsSeparator(dec("1234567.5")), u("1234567.50"));
        EXPECT_EQ(localizedStringWithoutThousandsSeparator(dec("-1234.5")), u("-1234.50"));
    }
    {
        const LocaleScope scope("de_DE");
        EXPECT_EQ(localizedStringWithoutThousandsSeparator(dec("-1234.5")), u("-1234,50"));
    }
    {
        // Rupees take the separators of the preferred language, whatever it is.
        const LocaleScope scope("hi_IN");
        const QString text = localizedStringWithoutThousandsSeparator(dec("1234567.5"));
        EXPECT_FALSE(text.contains(QLatin1Char(','))) << text.toStdString();
        EXPECT_EQ(decimalNumberFromCurrencyString(text), dec("1234567.5")) << text.toStdString();
    }
}

// The last check repeats the first after the inner scope has ended: a formatter still set up for
// de_DE would write 1,50 there.
TEST(AmountTextTest, FormattersFollowALocaleChange)
{
    const LocaleScope outer("en_US");
    EXPECT_EQ(localizedString(dec("1.5")), u("1.50"));
    {
        const LocaleScope inner("de_DE");
        EXPECT_EQ(localizedString(dec("1.5")), u("1,50"));
    }
    EXPECT_EQ(localizedString(dec("1.5")), u("1.50"));
}

TEST(AmountTextTest, WritesAmountsFromManyThreads)
{
    // Set before the threads start and restored after they are joined, so the locale does not
    // change while they format.
    const LocaleScope scope("de_DE");
    // Sized up front, so each thread writes its own element and the vector is never reallocated
    // under them; no lock is needed.
    std::vector<QString> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&results, i] {
            QString last;
            for (int n = 0; n < 200; ++n)
                last = localizedString(dec("-9876543.21"));
            results[i] = last;
        });
    }
    // The results may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread &t : threads)
        t.join();
    for (const QString &r : results)
        EXPECT_EQ(r, u("-9.876.543,21"));
}

TEST(AmountTextTest, LocalizedFormatterFollowsTheUsersLocale)
{
    const LocaleScope scope("fr_FR");
    // Made without naming a locale, so fr_FR can only come from the one set just above.
    const QVTLocalizedNumberFormatter formatter;
    EXPECT_EQ(formatter.locale().identifier(), u("fr_FR"));
    EXPECT_TRUE(formatter.localizesFormat());
    EXPECT_TRUE(formatter.generatesDecimalNumbers());
    EXPECT_EQ(formatter.decimalSeparator(), u(","));
}

TEST(AmountTextTest, StringRepresentationHasTwoDecimals)
{
    // The expected texts use a period and no grouping, and no locale is pinned. Halves move away
    // from zero, so 0.125 gives 0.13 where rounding to even would give 0.12. The 20-digit row has
    // more digits than a double can hold and would lose its cents on the way through one.
    const TextCase cases[] = {
        {"", "1234.567", "1234.57"},
        {"", "2", "2.00"},
        {"", "1.5", "1.50"},
        {"", "0", "0.00"},
        {"", "-0.005", "-0.01"}, // half away from zero, decided on the exact decimal
        {"", "0.125", "0.13"},
        {"", "-1234567.891", "-1234567.89"},
        {"", "12345678901234567890.125", "12345678901234567890.13"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(stringRepresentation(dec(c.amount)), QString::fromLatin1(c.expected)) << c.amount;
    EXPECT_EQ(stringRepresentation(Decimal::notANumber()), u("nan"));
}
