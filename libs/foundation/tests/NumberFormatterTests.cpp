/*
 * Checks how typed amounts become decimals: arithmetic expressions, the plain reading used when
 * expressions are off, percentages, and the answers given to failed calculations. Tables pair a
 * text with its expected number and go through fieldFormatter, which builds the common setup, and
 * evaluate, which returns success, value, range and error together. Success and value are separate
 * matters, since a blank text succeeds without a number. Calls to evaluateAmountExpression without
 * a formatter follow the current locale, so the tests that use them set it first and put the old
 * one back afterwards.
 */
#include "base/QVTFDecimalNumberHandler.h"
#include "base/QVTFNumberFormatter.h"
#include "base/QVTFNumberFormatterOperator.h"
#include "base/QVTFPercentNumberFormatter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::Locale;
using mirvo::TextRange;
using Style = mirvo::NumberFormatter::Style;

namespace mirvo {
// GoogleTest finds this through the argument's namespace, so it has to stand in mirvo. Failed
// comparisons then print the number itself.
void PrintTo(const Decimal &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}
} // namespace mirvo

namespace {

// Builds expected values from text, because a double literal such as 0.1 would already carry a
// binary rounding error into the comparison.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// For texts beyond Latin-1, such as the euro sign or the narrow no-break space, which fromLatin1
// would break into several characters.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// An amount field's formatter as the register sets one up.
QVTFNumberFormatter fieldFormatter(const char *locale, Style style = Style::Decimal)
{
    // Asking for expressions does not guarantee them, since locale and style decide as well: de_DE
    // as Currency comes back with them off, while de_DE as Decimal still evaluates.
    QVTFNumberFormatter f;
    f.setLocale(Locale(QString::fromLatin1(locale)));
    f.setGeneratesDecimalNumbers(true);
    f.setAllowExpressions(true);
    f.setNumberStyle(style);
    return f;
}

struct Evaluation
{
    bool ok;
    // Empty together with ok means the text held no number, which is a valid answer and not a
    // failure.
    std::optional<Decimal> value;
    TextRange range;
    Error error;
};

Evaluation evaluate(const QVTFNumberFormatter &f, const QString &text)
{
    Evaluation e;
    // The range works both ways: it goes in as the part to read and comes back as the part that
    // was taken. Here it starts as the whole text.
    e.range = TextRange{0, text.size()};
    e.ok = f.getObjectValue(&e.value, text, &e.range, &e.error);
    return e;
}

struct ExpressionCase
{
    const char *text;
    const char *expected; // nullptr: success with no number
};

// Square brackets group. A missing operand takes the operator's default, so "5 +" is 5 + 0 and
// "*5" is 1 * 5. A number directly before a group does not multiply it: "2[3+4]" is 7, not 14.
// Operators of equal rank go left to right and a sign binds tighter than both: "6 / -2 * 3" is -3
// * 3 = -9, where a sign over the whole product would give 6 / -6 = -1.
const ExpressionCase kExpressions[] = {
    {"2+3*4", "14"},
    {"2 * 3 + 4", "10"},
    {"[2 + 3] * 4", "20"},
    {"10 - 3 + 2", "9"},
    {"8 - 2 - 1", "5"},
    {"8 / 2 / 2", "2"},
    {"-[5]", "-5"},
    {"5 +", "5"},
    {"+", "0"},
    {"/5", "5"},
    {"*5", "5"},
    {"2[3+4]", "7"},
    {"[2 + 3", "5"},
    {"12.50 + 3 * 2", "18.5"},
    {"-[100 / 4]", "-25"},
    {"0.1 + 0.2", "0.3"},
    {"1/3", "0.33333333333333333333333333333333333333"},
    {"1,234.5 + 1", "1235.5"},
    {"42", "42"},
    {" \t 7 \n", "7"},
    {"five + 2", "7"},
    {"", nullptr},
    {"   ", nullptr},
    {"[]", nullptr},
    // A sign where an operand is due binds to that operand.
    {"2 * -3", "-6"},
    {"6 / -2", "-3"},
    {"2 - -3", "5"},
    {"-2 * 3", "-6"},
    {"6 / -2 * 3", "-9"},
    {"5 + -3 * 2", "-1"},
    {"- -1", "1"},
    {"3 - - -1", "2"},
};

} // namespace

TEST(QVTFNumberFormatterTest, EvaluatesExpressions)
{
    // The table relies on this locale's comma for grouping and point for decimals, as in "1,234.5
    // + 1".
    const QVTFNumberFormatter f = fieldFormatter("en_US");
    ASSERT_TRUE(f.allowExpressions());
    for (const ExpressionCase &c : kExpressions) {
        const Evaluation e = evaluate(f, u(c.text));
        ASSERT_TRUE(e.ok) << c.text << ": " << e.error.localizedDescription().toStdString();
        if (!c.expected)
            EXPECT_EQ(e.value, std::nullopt) << c.text;
        else
            EXPECT_EQ(e.value, dec(c.expected)) << c.text;
    }
}

TEST(QVTFNumberFormatterTest, ReportsWhatTheExpressionTook)
{
    const QVTFNumberFormatter f = fieldFormatter("en_US");
    Evaluation e = evaluate(f, u(" 2 + 3 "));
    ASSERT_TRUE(e.ok);
    // The 3 sits at index 5 of seven characters, so the range ends at 6. The leading blank counts
    // as taken, the trailing one does not.
    EXPECT_EQ(e.range, (TextRange{0, 6})) << "up to the last token, trailing blanks left";

    const QString text = u("xx2+3yy");
    // Selects just "2+3" out of the text. The letters around it would make the reading fail if
    // they were looked at, and the range that comes back still counts from the start of the whole
    // text.
    TextRange range{2, 3};
    std::optional<Decimal> value;
    ASSERT_TRUE(f.getObjectValue(&value, text, &range, nullptr));
    EXPECT_EQ(value, Decimal(5));
    EXPECT_EQ(range, (TextRange{2, 3}));

    EXPECT_EQ(f.numberFromString(u("2+3")), Decimal(5));
    EXPECT_EQ(f.numberFromString(QString()), std::nullopt);
}

TEST(QVTFNumberFormatterTest, FailsWithTheReason)
{
    const QVTFNumberFormatter f = fieldFormatter("en_US");
    struct Case
    {
        const char *text;
        const char *description; // nullptr: no error is given
    };
    // The long literal lies near the top of the decimal's range, so one more factor of ten
    // overflows. For two numbers in a row the message quotes both with the blank between them.
    // "[+]" fails without an error, although a bare "+" evaluates to 0.
    const Case cases[] = {
        {"1/0", "Division by zero"},
        {"[2 + 2] / [3 - 3]", "Division by zero"},
        {"99999999999999999999999999999999999999E127 * 10", "Overflow"},
        {"2 + abc", "The value \u201Cabc\u201D is invalid."},
        {"12 34", "The value \u201C12 34\u201D is invalid."},
        {"[+]", nullptr},
    };
    for (const Case &c : cases) {
        const Evaluation e = evaluate(f, u(c.text));
        EXPECT_FALSE(e.ok) << c.text;
        // The checks after this one expect a filled error, so the case without one has to leave
        // the loop body here.
        if (!c.description) {
            EXPECT_TRUE(e.error.isNull()) << c.text;
            continue;
        }
        // Arithmetic failures and unreadable text share one domain and code; only the description
        // tells them apart.
        EXPECT_EQ(e.error.domain(), QString::fromLatin1(mirvo::kCocoaErrorDomain)) << c.text;
        EXPECT_EQ(e.error.code(), 2048) << c.text;
        EXPECT_EQ(e.error.localizedDescription(), u(c.description)) << c.text;
    }
    // Two numbers in a row fail even when the plain reading finds one.
    EXPECT_FALSE(evaluate(f, u("5 + 2 3")).ok);
    // A closed group counts as a number, so another number after it is refused. The opposite
    // order, as in "2[3+4]", is accepted.
    EXPECT_FALSE(evaluate(f, u("[1] 2")).ok);
}

TEST(QVTFNumberFormatterTest, WhiteSpaceInAffixesOrGroupingTurnsExpressionsOff)
{
    // German amounts end in " €": "1 000" must stay one number there.
    QVTFNumberFormatter euro = fieldFormatter("de_DE", Style::Currency);
    EXPECT_FALSE(euro.allowExpressions());
    euro.setAllowExpressions(true);
    EXPECT_FALSE(euro.allowExpressions()) << "the suffix still holds a space";
    // The plain reading stops at the plus sign and still succeeds, with a range of length 1
    // telling the caller that "+1" was left over.
    const Evaluation plain = evaluate(euro, u("1+1"));
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.value, Decimal(1)) << "read as one number, no arithmetic";
    EXPECT_EQ(plain.range.length, 1);
    // The same text gives nothing here, because numberFromString accepts a text only if all of it
    // was read.
    EXPECT_EQ(euro.numberFromString(u("1+1")), std::nullopt);
    EXPECT_EQ(euro.numberFromString(u("1.234,56\u00a0€")), dec("1234.56"));

    // French grouping is a narrow no-break space.
    EXPECT_FALSE(fieldFormatter("fr_FR").allowExpressions());

    QVTFNumberFormatter kroner = fieldFormatter("en_US");
    kroner.setPositiveSuffix(u(" kr"));
    EXPECT_TRUE(kroner.allowExpressions()) << "only the flag's setters look again";
    kroner.setAllowExpressions(true);
    EXPECT_FALSE(kroner.allowExpressions());

    QVTFNumberFormatter off = fieldFormatter("en_US");
    off.setAllowExpressions(false);
    EXPECT_FALSE(off.allowExpressions());
    // Without arithmetic only the leading 2 can be read, and a partial reading is no result.
    EXPECT_EQ(off.numberFromString(u("2+2")), std::nullopt);

    // Dollars have no space in their affixes; the currency style keeps
    // expressions on and reads amounts with their symbol.
    const QVTFNumberFormatter dollars = fieldFormatter("en_US", Style::Currency);
    EXPECT_TRUE(dollars.allowExpressions());
    // Each operand may carry its own symbol: 1234.50 + 0.50 = 1235.
    EXPECT_EQ(dollars.numberFromString(u("$1,234.50 + $0.50")), Decimal(1235));
    // As a plain decimal, German has no white space in its affixes or grouping, so the sum is
    // evaluated: 1234.5 + 1.
    EXPECT_EQ(fieldFormatter("de_DE").numberFromString(u("1.234,5 + 1")), dec("1235.5"));
}

TEST(QVTFNumberFormatterTest, PlainReadingFallsBackToDecimalsAndWords)
{
    // German currency has expressions off, so the cases below go through the plain readings alone.
    QVTFNumberFormatter f = fieldFormatter("de_DE", Style::Currency);
    struct Case
    {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"1.234,56\u00a0€", "1234.56"}, // the own style
        {"1.234,56", "1234.56"},         // as a decimal
        {"zwölf", "12"},                 // spelled out
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.numberFromString(u(c.text)), dec(c.expected)) << c.text;

    Error error;
    std::optional<Decimal> value;
    // None of the readings accepts this word, so the value stays empty and the error is filled.
    // The range may be null.
    EXPECT_FALSE(f.getObjectValueBase(&value, u("nichts"), nullptr, &error));
    EXPECT_EQ(error.code(), 2048);
    EXPECT_EQ(value, std::nullopt);

    // The fallback readers follow a change of locale.
    f.setLocale(Locale(u("en_US")));
    // A spelling reader still set to German would not know this word, and in the next line German
    // would take the comma for the decimal sign.
    EXPECT_EQ(f.numberFromString(u("twelve")), Decimal(12));
    EXPECT_EQ(f.numberFromString(u("1,234.5")), dec("1234.5"));
}

TEST(QVTFNumberFormatterTest, ReadingExactlyRefusesNumbersTheDecimalCannotHold)
{
    QVTFNumberFormatter f = fieldFormatter("en_US", Style::Currency);
    // With expressions off, the results below come from the plain readings alone.
    f.setAllowExpressions(false);
    f.setReadsExactly(true);
    EXPECT_EQ(f.numberFromString(u("$1,234.56")), dec("1234.56"));
    EXPECT_EQ(f.numberFromString(u("1,234.5")), dec("1234.5")); // as a decimal
    EXPECT_EQ(f.numberFromString(u("twelve")), Decimal(12));   // spelled out
    // Refused by every style rather than read by words through a double.
    EXPECT_EQ(f.numberFromString(QString(39, QLatin1Char('7'))), std::nullopt);
    // Again 39 digits, one more than the decimal holds, this time after the point. The dollar
    // amount below has 4 + 36 = 40.
    EXPECT_EQ(f.numberFromString(u("0.") + QString(39, QLatin1Char('7'))), std::nullopt);
    EXPECT_EQ(f.numberFromString(u("$1,234.567890123456789012345678901234567891")), std::nullopt);
    // A single digit, but with an exponent out of reach. "1E5" further down shows that the
    // notation itself is accepted.
    EXPECT_EQ(f.numberFromString(u("1E-200")), std::nullopt);
    EXPECT_EQ(f.numberFromString(u("1E200")), std::nullopt);
    EXPECT_EQ(f.numberFromString(u("1E5")), Decimal(100000));

    // Not reading exactly, the same texts round as they always did.
    f.setReadsExactly(false);
    // The 39th digit, a 7, rounds the 38th from 7 up to 8 and becomes 0, hence 37 sevens followed
    // by 80.
    EXPECT_EQ(f.numberFromString(QString(39, QLatin1Char('7'))),
              Decimal::fromString(QString(37, QLatin1Char('7')) + QStringLiteral("80"))); // 38 digits
    // Too small for the decimal, so it turns into zero where the exact reading refused it.
    EXPECT_EQ(f.numberFromString(u("1E-200")), Decimal(0));
}

TEST(QVTFNumberFormatterTest, PartialStringsAreCheckedAsPlainNumbers)
{
    QVTFNumberFormatter f = fieldFormatter("en_US");
    // Gives the formatter a visible setting, so that the last check would notice if a partial
    // check had altered it.
    f.setMinimumFractionDigits(3);
    struct Case
    {
        const char *text;
        bool valid;
    };
    // Brackets are refused here although evaluation takes them: "[2" fails, while "2+", which
    // begins with a plain number, passes. A lone "-" passes as the beginning of a negative number.
    const Case cases[] = {{"", true}, {"12", true}, {"-", true}, {"2+", true},
                          {"twenty", true}, {"[2", false}, {"%%", false}};
    for (const Case &c : cases) {
        QString text = u(c.text);
        TextRange selection{text.size(), 0};
        // A marker that would reveal any write; even a refused text leaves the description alone.
        QString description = u("untouched");
        EXPECT_EQ(f.isPartialStringValid(&text, &selection, QString(), TextRange{0, 0}, &description), c.valid)
            << c.text;
        EXPECT_EQ(description, u("untouched"));
    }
    EXPECT_EQ(f.numberStyle(), Style::Decimal);
    EXPECT_EQ(f.stringFromNumber(Decimal(1)), u("1.000")) << "the checks leave the settings alone";
}

TEST(QVTFNumberFormatterTest, LongAndHostileInputsEnd)
{
    const QVTFNumberFormatter f = fieldFormatter("en_US");

    // Twenty thousand ones joined by plus signs, so the sum equals the number of terms. A reader
    // that recursed once for each operator could run out of stack here, as it could on the
    // brackets and signs below.
    QString sum;
    for (int i = 0; i < 20000; ++i)
        sum += i ? u("+1") : u("1");
    EXPECT_EQ(f.numberFromString(sum), Decimal(20000));

    const QString nested = QString(5000, QLatin1Char('[')) + u("5") + QString(5000, QLatin1Char(']'));
    EXPECT_EQ(f.numberFromString(nested), Decimal(5));
    EXPECT_EQ(f.numberFromString(QString(20000, QLatin1Char('-')) + u("1")), Decimal(1)) << "an even count of signs";

    // Random texts over the expression alphabet and beyond: every answer is
    // a success with a range inside the text, or a failure.
    std::mt19937 random(20240601);
    const QString alphabet = u("0123456789+-*/[] .,eE%$€\u00a0\u202fx\u0000\xff");
    for (int round = 0; round < 2000; ++round) {
        QString text;
        // Lengths run from 0 to 23, so the empty text occurs too. Taking the remainder of the raw
        // generator output, instead of a standard distribution, gives the same texts with every
        // standard library.
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(random() % alphabet.size()));
        Evaluation e = evaluate(f, text);
        if (e.ok) {
            EXPECT_GE(e.range.location, 0) << text.toStdString();
            EXPECT_LE(e.range.end(), text.size()) << text.toStdString();
            // Success without a value is allowed, as for a text of blanks. A NaN would mean that a
            // failed calculation had been passed off as a result.
            if (e.value) {
                EXPECT_FALSE(e.value->isNaN()) << text.toStdString();
            }
        }
    }
}

TEST(QVTFNumberFormatterOperatorTest, TypesOperandsAndDefaults)
{
    struct Case
    {
        std::int32_t type;
        int operands;
        std::optional<Decimal> defaultOperand;
    };
    // The defaults are neutral elements: adding or subtracting 0 and multiplying by 1 leave the
    // other operand as it is. Division has none, and a group takes a single operand.
    const Case cases[] = {
        {QVTFNumberFormatterOperator::Add, 2, Decimal(0)},
        {QVTFNumberFormatterOperator::Subtract, 2, Decimal(0)},
        {QVTFNumberFormatterOperator::Multiply, 2, Decimal(1)},
        {QVTFNumberFormatterOperator::Divide, 2, std::nullopt},
        {QVTFNumberFormatterOperator::Group, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        const QVTFNumberFormatterOperator op(c.type);
        EXPECT_EQ(op.type(), c.type);
        EXPECT_EQ(op.numberOfOpperands(), c.operands) << c.type;
        EXPECT_EQ(op.defaultOpperand(true), c.defaultOperand) << c.type;
        EXPECT_EQ(op.defaultOpperand(false), c.defaultOperand) << "amounts are never doubles";
    }

    const QVTFNumberFormatterOperator group(QVTFNumberFormatterOperator::Group);
    // A group calculates nothing: it hands on the left value if there is one and otherwise the
    // right.
    EXPECT_EQ(group.numberByPerformingOperationLeft(Decimal(1), Decimal(2), nullptr), Decimal(1));
    EXPECT_EQ(group.numberByPerformingOperationLeft(std::nullopt, Decimal(2), nullptr), Decimal(2));

    const QVTFNumberFormatterOperator divide(QVTFNumberFormatterOperator::Divide);
    Error error;
    // Runs before the division by zero because both use the same Error, which must still be null
    // after this call.
    EXPECT_EQ(divide.numberByPerformingOperationLeft(std::nullopt, Decimal(2), &error), std::nullopt);
    EXPECT_TRUE(error.isNull()) << "a missing operand is no arithmetic error";
    EXPECT_EQ(divide.numberByPerformingOperationLeft(Decimal(1), Decimal(0), &error), std::nullopt);
    EXPECT_EQ(error.code(), 2048);
    EXPECT_EQ(divide.numberByPerformingOperationLeft(Decimal(7), Decimal(2), nullptr), dec("3.5"));
    // Fixes the order of the operands: left minus right is 5, the reverse would be -5.
    EXPECT_EQ(QVTFNumberFormatterOperator(QVTFNumberFormatterOperator::Subtract)
                  .numberByPerformingOperationLeft(Decimal(7), Decimal(2), nullptr),
              Decimal(5));
}

TEST(QVTFPercentNumberFormatterTest, ForgivesAMissingPercentSign)
{
    QVTFPercentNumberFormatter f;
    f.setLocale(Locale(u("en_US")));
    EXPECT_EQ(f.numberFromString(u("25%")), dec("0.25"));
    // A bare number is taken as a percentage too, so 25 means 0.25 and not twenty-five.
    EXPECT_EQ(f.numberFromString(u("25")), dec("0.25"));
    EXPECT_EQ(f.numberFromString(u("12.5")), dec("0.125"));
    EXPECT_EQ(f.numberFromString(u("abc")), std::nullopt);
    EXPECT_EQ(f.stringFromNumber(dec("0.25")), u("25%"));

    Error error;
    std::optional<Decimal> value;
    EXPECT_FALSE(f.getObjectValue(&value, u("x%"), nullptr, &error));
    EXPECT_TRUE(error.isNull()) << "neither reading writes the caller's error";
}

TEST(QVTFDecimalNumberHandlerTest, BehavioursChooseTheAnswer)
{
    // After the mode and the scale come four numbers that choose the answer for each kind of
    // failure. The checks below expect no value for lost precision, zero for underflow, and an
    // error for overflow and division by zero.
    const QVTFDecimalNumberHandler handler =
        QVTFDecimalNumberHandler::decimalNumberHandlerWithRoundingMode(3, 2, 1, 0, 2, 7);
    EXPECT_EQ(handler.roundingMode(), 3u);
    EXPECT_EQ(handler.scale(), 2);

    // Starts at 9, a value neither answer gives, so both the empty result and the zero are seen to
    // be written.
    std::optional<Decimal> substitute = Decimal(9);
    Error raised;
    EXPECT_TRUE(handler.exceptionDuringOperation(mirvo::DecimalStatus::LossOfPrecision, Decimal(1), Decimal(3),
                                                 &substitute, &raised));
    EXPECT_EQ(substitute, std::nullopt);
    EXPECT_TRUE(handler.exceptionDuringOperation(mirvo::DecimalStatus::Underflow, Decimal(1), Decimal(3),
                                                 &substitute, &raised));
    EXPECT_EQ(substitute, Decimal(0));
    EXPECT_TRUE(raised.isNull());

    // For these two the handler returns false and fills the error, whose text names the status
    // number and both operands.
    for (const mirvo::DecimalStatus status : {mirvo::DecimalStatus::Overflow, mirvo::DecimalStatus::DivideByZero}) {
        EXPECT_FALSE(handler.exceptionDuringOperation(status, Decimal(1), Decimal(0), &substitute, &raised));
        EXPECT_EQ(raised.domain(), u("NSDecimalNumber calculation error"));
        EXPECT_EQ(raised.localizedDescription(),
                  QStringLiteral("The error was %1 for left=1 and right=0").arg(int(status)));
    }

    const mirvo::DecimalBehavior behavior = handler.behavior();
    EXPECT_EQ(behavior.mode, mirvo::RoundingMode::Bankers);
    EXPECT_EQ(behavior.scale, 2);
    EXPECT_FALSE(behavior.raiseOnExactness);
    EXPECT_TRUE(behavior.raiseOnOverflow);
    EXPECT_FALSE(behavior.raiseOnUnderflow);
    EXPECT_TRUE(behavior.raiseOnDivideByZero);
    // 2.345 lies exactly between 2.34 and 2.35; banker's rounding takes the even last digit, where
    // rounding halves up would give 2.35.
    EXPECT_EQ(dec("2.345").rounded(behavior), dec("2.34"));
}

TEST(QVTFNumberFormatterTest, EvaluatesTypedTextAsAFieldTakesIt)
{
    // The current locale is shared with other tests, so it is kept here and restored below.
    const Locale saved = Locale::current();
    Locale::setCurrent(Locale(u("en_US")));
    std::optional<Decimal> value;
    Error error;
    EXPECT_TRUE(evaluateAmountExpression(u("2 + 3 * 4"), &value, &error));
    EXPECT_EQ(value, Decimal(14));
    // Blank text succeeds and also clears the 14 left in value by the call before.
    EXPECT_TRUE(evaluateAmountExpression(u("  "), &value, &error));
    EXPECT_EQ(value, std::nullopt);
    // The formatter alone fails on this text without an error; this function supplies one.
    EXPECT_FALSE(evaluateAmountExpression(u("[+]"), &value, &error));
    EXPECT_EQ(error.code(), 2048) << "a failure always says why";
    Locale::setCurrent(saved);

    const QVTFNumberFormatter euro = fieldFormatter("de_DE", Style::Currency);
    // Cleared because the failure above left the same code behind; the check below must see an
    // error from this call.
    error = Error();
    // Reading "1" is a success for the formatter, but this function demands the whole text. Blanks
    // around a number, as in the last case, do not count as unread.
    EXPECT_FALSE(evaluateAmountExpression(euro, u("1+1"), &value, &error)) << "\"+1\" is left unread";
    EXPECT_EQ(error.code(), 2048);
    EXPECT_TRUE(evaluateAmountExpression(euro, u(" 12,50 "), &value, &error));
    EXPECT_EQ(value, dec("12.5"));
}

namespace {

TEST(QVTFNumberFormatterTest, AFieldReadsTheLocalesGroupedFormAsWellAsThePlainOne)
{
    // Each locale's grouped and plain forms of 2500 and of 1234567.89, the
    // grouping written as the locale writes it, and the empty locale a
    // machine without locales gives ("C").
    const struct
    {
        // grouped and plain both stand for 2500, and bigGrouped repeats the separator. Mixing up
        // the signs would show: "2.500,00" read with a decimal point would begin as 2.5.
        const char *locale;
        const char *grouped, *plain, *bigGrouped;
    } cases[] = {
        {"en_US", "2,500.00", "2500.00", "1,234,567.89"},
        {"en_GB", "2,500.00", "2500", "1,234,567.89"},
        {"de_DE", "2.500,00", "2500,00", "1.234.567,89"},
        {"de_CH", "2\u2019500.00", "2500.00", "1\u2019234\u2019567.89"},
        {"fr_FR", "2\u202f500,00", "2500,00", "1\u202f234\u202f567,89"},
        {"C", "2,500.00", "2500.00", "1,234,567.89"},
    };
    const Locale saved = Locale::current();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // Both readings are covered: fr_FR has expressions off because of the white space in its
        // grouping, while en_US evaluates in either style.
        for (const Style style : {Style::Decimal, Style::Currency}) {
            const QVTFNumberFormatter field = fieldFormatter(c.locale, style);
            EXPECT_EQ(field.numberFromString(u(c.grouped)), dec("2500"));
            EXPECT_EQ(field.numberFromString(u(c.plain)), dec("2500"));
            EXPECT_EQ(field.numberFromString(u(c.bigGrouped)), dec("1234567.89"));
            EXPECT_EQ(field.numberFromString(u("-") + u(c.grouped)), dec("-2500"));
        }
        // The call below is given no formatter and takes its separators from the current locale,
        // so that has to change with each row.
        Locale::setCurrent(Locale(QString::fromLatin1(c.locale)));
        std::optional<Decimal> value;
        Error error;
        EXPECT_TRUE(evaluateAmountExpression(u(c.grouped), &value, &error)) << error.localizedDescription().toStdString();
        EXPECT_EQ(value, dec("2500"));
    }
    // EXPECT failures do not leave the test, so the old locale is put back even when a row fails.
    Locale::setCurrent(saved);
}

} // namespace
