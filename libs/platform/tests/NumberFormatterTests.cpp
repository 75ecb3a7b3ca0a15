/*
 * Checks number formatting and parsing by locale, against tables of exact texts and single cases
 * for overrides, copies and extreme input. Small helpers turn literals into decimals, strings and
 * formatters, so a table row can hold plain C strings and still describe a whole case. Values with
 * a fraction are given as decimal text and not as double, which keeps binary rounding out of the
 * expected results. Parsing is tested through getObjectValue, which reports how much of a range it
 * used, and through numberFromString, which needs the whole text.
 */
#include "locale/NumberFormatter.h"

#include "OutsideNumbers.h"

#include <gtest/gtest.h>

#include <QString>

using mirvo::Decimal;
using mirvo::Locale;
using mirvo::NumberFormatter;
using mirvo::TextRange;
using Style = mirvo::NumberFormatter::Style;

namespace {

// Latin-1 is enough because the values hold just digits, signs and points. Going through text
// keeps values such as 0.005 exact, which the half-even rounding case depends on.
Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a new formatter on each call, so a test can change its settings without touching
// another's.
NumberFormatter formatter(Style style, const char *locale)
{
    return NumberFormatter(style, Locale(QString::fromLatin1(locale)));
}

// Locale data as ICU 72 (CLDR 42) writes it: the spaces of de_DE and fr_FR
// are no-break spaces, fr_FR groups with a narrow no-break space, de_CH with
// a right single quotation mark, hi_IN in lakhs.
struct FormatCase
{
    const char *locale;
    Style style;
    const char *value;
    const char *expected;
};

// Two rows worked through: percent multiplies 0.256 by 100 to 25.6 and shows 26%, and hi_IN groups
// the last three digits, then pairs, so 1234567.5 becomes 12,34,567.50. Style::None drops both
// grouping and fraction, which turns 1234.56 into 1235.
const FormatCase kFormatCases[] = {
    {"en_US", Style::Decimal, "1234567.891", "1,234,567.891"},
    {"en_US", Style::Currency, "1234.56", "$1,234.56"},
    {"en_US", Style::Currency, "-1234.56", "-$1,234.56"},
    {"en_US", Style::Currency, "0.005", "$0.00"}, // half-even, as ICU rounds
    {"en_US", Style::Percent, "0.256", "26%"},
    {"en_US", Style::None, "1234.56", "1235"},
    {"de_DE", Style::Decimal, "1234567.891", "1.234.567,891"},
    {"de_DE", Style::Currency, "1234.56", "1.234,56\u00a0€"},
    {"de_DE", Style::Currency, "-1234.56", "-1.234,56\u00a0€"},
    {"de_CH", Style::Currency, "1234.56", "CHF\u00a01’234.56"},
    {"de_CH", Style::Currency, "-1234.56", "CHF-1’234.56"},
    {"fr_FR", Style::Currency, "1234.56", "1\u202f234,56\u00a0€"},
    {"fr_FR", Style::Decimal, "-0.5", "-0,5"},
    {"ja_JP", Style::Currency, "1234.56", "￥1,235"},
    {"ja_JP", Style::Currency, "0", "￥0"},
    {"hi_IN", Style::Currency, "1234567.5", "₹12,34,567.50"},
    {"hi_IN", Style::Decimal, "-1234567.5", "-12,34,567.5"},
    {"en_US", Style::SpellOut, "21", "twenty-one"},
};

} // namespace

TEST(NumberFormatterTest, FormatsInEachLocaleAndStyle)
{
    for (const FormatCase &c : kFormatCases) {
        const NumberFormatter f = formatter(c.style, c.locale);
        // The message names locale and value because one loop covers the whole table, and EXPECT
        // lets the remaining rows run after a failure.
        EXPECT_EQ(f.stringFromNumber(dec(c.value)), u(c.expected)) << c.locale << " " << c.value;
    }
}

TEST(NumberFormatterTest, FormatsDecimalsExactly)
{
    // 38 significant digits: a double would keep only about 17 of them.
    NumberFormatter f = formatter(Style::Decimal, "en_US");
    f.setUsesGroupingSeparator(false);
    // The value below has 18 fraction digits, so a limit of 40 leaves them all in place. It is
    // only an upper limit: 0.1 is still written without padding.
    f.setMaximumFractionDigits(40);
    EXPECT_EQ(f.stringFromNumber(dec("12345678901234567890.123456789012345678")),
              u("12345678901234567890.123456789012345678"));
    EXPECT_EQ(f.stringFromNumber(dec("0.1")), u("0.1"));
    EXPECT_EQ(f.stringFromNumber(Decimal::notANumber()), u("NaN"));
}

TEST(NumberFormatterTest, CurrencyCodeAndSymbolOverrides)
{
    NumberFormatter f = formatter(Style::Currency, "en_US");
    EXPECT_EQ(f.currencyCode(), u("USD"));
    EXPECT_EQ(f.currencySymbol(), u("$"));

    // The code is taken in lower case and reported in upper case. While no symbol has been set,
    // the symbol follows the code, hence €5.00.
    f.setCurrencyCode(u("eur"));
    EXPECT_EQ(f.currencyCode(), u("EUR"));
    EXPECT_EQ(f.stringFromNumber(dec("5")), u("€5.00"));

    f.setCurrencyCode(u("JPY"));
    EXPECT_EQ(f.stringFromNumber(dec("5.4")), u("¥5")) << "the currency's fraction digits";

    // An empty symbol is an override in its own right and prints nothing, so 1234 comes out as
    // 1,234. It takes resetCurrencySymbol to return to the symbol of the currency.
    f.setCurrencySymbol(QString());
    EXPECT_EQ(f.currencySymbol(), QString());
    EXPECT_EQ(f.stringFromNumber(dec("1234")), u("1,234"));

    f.setCurrencyCode(u("not a code"));
    EXPECT_EQ(f.currencyCode(), u("USD")) << "garbage falls back to the locale's currency";
    f.resetCurrencySymbol();
    EXPECT_EQ(f.stringFromNumber(dec("1")), u("$1.00"));
}

TEST(NumberFormatterTest, SeparatorsGroupingAndFractionDigits)
{
    NumberFormatter f = formatter(Style::Decimal, "en_US");
    EXPECT_EQ(f.groupingSeparator(), u(","));
    EXPECT_EQ(f.decimalSeparator(), u("."));

    f.setGroupingSeparator(u("'"));
    f.setDecimalSeparator(u(","));
    // Pads the single fraction digit of 1234567.5 to ,50 in the result below.
    f.setMinimumFractionDigits(2);
    EXPECT_EQ(f.stringFromNumber(dec("1234567.5")), u("1'234'567,50"));

    f.setUsesGroupingSeparator(false);
    // The new maximum cuts .12345 to ,123 and leaves the minimum of 2 as it was; the decimal comma
    // set earlier also stays.
    f.setMaximumFractionDigits(3);
    EXPECT_EQ(f.stringFromNumber(dec("1234567.12345")), u("1234567,123"));
    EXPECT_EQ(f.minimumFractionDigits(), 2);
    EXPECT_EQ(f.maximumFractionDigits(), 3);

    NumberFormatter yen = formatter(Style::Currency, "ja_JP");
    yen.setCurrencySymbol(QString());
    EXPECT_EQ(yen.stringFromNumber(Decimal(0)), u("0"));
    // Yen amounts have no fraction digits, so the separator shows only when forced: "0" becomes
    // "0.".
    yen.setAlwaysShowsDecimalSeparator(true);
    EXPECT_TRUE(yen.alwaysShowsDecimalSeparator());
    EXPECT_EQ(yen.stringFromNumber(Decimal(0)), u("0."));
}

TEST(NumberFormatterTest, AffixesAndNegativeFormats)
{
    // de_DE writes the symbol after the number, so the positive prefix is empty and the suffix
    // holds a no-break space and the €.
    NumberFormatter de = formatter(Style::Currency, "de_DE");
    EXPECT_EQ(de.positivePrefix(), QString());
    EXPECT_EQ(de.positiveSuffix(), u("\u00a0€"));
    // Clearing the symbol leaves the no-break space in the positive suffix, as "1.234,50" with a
    // trailing U+00A0 shows. The negative suffix loses it only because it is set to empty
    // explicitly.
    de.setCurrencySymbol(QString());
    de.setNegativePrefix(u("-"));
    de.setNegativeSuffix(QString());
    EXPECT_EQ(de.stringFromNumber(dec("-1234.5")), u("-1.234,50"));
    EXPECT_EQ(de.stringFromNumber(dec("1234.5")), u("1.234,50\u00a0"));

    // The negative format gives the affixes; digits follow the positive
    // format, so Indian grouping stays.
    NumberFormatter inr = formatter(Style::Currency, "hi_IN");
    inr.setCurrencySymbol(QString());
    inr.setNegativeFormat(u("-#,##0.00"));
    EXPECT_EQ(inr.negativeFormat(), u("-#,##0.00"));
    EXPECT_EQ(inr.stringFromNumber(dec("-1234.5")), u("-1,234.50"));
    // 1,234.50 looks the same under Western and Indian grouping. It takes the seven digits here to
    // tell 12,34,567 from 1,234,567.
    EXPECT_EQ(inr.stringFromNumber(dec("-1234567")), u("-12,34,567.00"));

    NumberFormatter brackets = formatter(Style::Decimal, "en_US");
    brackets.setPositiveFormat(u("#,##0.00"));
    // With an explicit negative format the brackets are the whole sign: -12.5 gives (12.50) with
    // no minus. format() joins the positive and negative parts with a semicolon.
    brackets.setNegativeFormat(u("(#,##0.00)"));
    EXPECT_EQ(brackets.stringFromNumber(dec("-12.5")), u("(12.50)"));
    EXPECT_EQ(brackets.negativePrefix(), u("("));
    EXPECT_EQ(brackets.negativeSuffix(), u(")"));
    EXPECT_EQ(brackets.format(), u("#,##0.00;(#,##0.00)"));

    // A new style starts from its own affixes and digits again.
    brackets.setNumberStyle(Style::Percent);
    // The brackets and the two fixed fraction digits are gone: -0.5 times 100 is written as -50%.
    EXPECT_EQ(brackets.stringFromNumber(dec("-0.5")), u("-50%"));
}

TEST(NumberFormatterTest, CopiesAreIndependent)
{
    NumberFormatter original = formatter(Style::Currency, "en_US");
    EXPECT_EQ(original.stringFromNumber(dec("1")), u("$1.00")); // builds the ICU formatter
    // Copying after a first formatting matters, because anything the original has built by then
    // must not be shared. Otherwise the changes to the copy would show up in the original.
    NumberFormatter copy = original;
    copy.setCurrencySymbol(u("US$"));
    // The symbol set on the copy survives the change of locale: 1 is written as 1,00, a no-break
    // space and US$, with German separator and symbol position.
    copy.setLocale(Locale(u("de_DE")));
    EXPECT_EQ(original.stringFromNumber(dec("1")), u("$1.00"));
    EXPECT_EQ(copy.stringFromNumber(dec("1")), u("1,00\u00a0US$"));

    NumberFormatter assigned;
    assigned = copy;
    EXPECT_EQ(assigned.stringFromNumber(dec("2")), u("2,00\u00a0US$"));
}

namespace {

// The consumed count is in UTF-16 units and includes leading spaces, so "  7" gives 3. It is not
// compared in rows where the parse fails.
struct ParseCase
{
    const char *locale;
    Style style;
    bool lenient;
    const char *text;
    const char *expected; // nullptr: the parse fails
    qsizetype consumed;
};

// "12 34" appears twice because leniency decides it: strict parsing refuses it, lenient parsing
// reads 1234 and consumes all 5 units. The narrow no-break space in the fr_FR row takes several
// bytes in UTF-8 but one unit here, hence 7. NaN is refused as input although the formatter can
// write it.
const ParseCase kParseCases[] = {
    {"en_US", Style::Decimal, false, "1,234.56", "1234.56", 8},
    {"en_US", Style::Decimal, false, "1234.56", "1234.56", 7},
    {"en_US", Style::Decimal, false, "-5", "-5", 2},
    {"en_US", Style::Decimal, false, "  7", "7", 3},
    {"en_US", Style::Decimal, false, "   ", nullptr, 0},
    {"en_US", Style::Decimal, false, "5+3", "5", 1},   // stops where the number ends
    {"en_US", Style::Decimal, false, "10 - 3", "10", 2},
    {"en_US", Style::Decimal, false, "12 34", nullptr, 0},
    {"en_US", Style::Decimal, true, "12 34", "1234", 5},
    {"en_US", Style::Decimal, false, "abc", nullptr, 0},
    {"en_US", Style::Decimal, false, "", nullptr, 0},
    {"en_US", Style::Decimal, false, "NaN", nullptr, 0},
    {"en_US", Style::Decimal, false, "\u221e", nullptr, 0},
    {"en_US", Style::Decimal, false, "1E999999", nullptr, 0},
    {"en_US", Style::Currency, false, "$1,234.56", "1234.56", 9},
    {"en_US", Style::Percent, false, "50%", "0.5", 3},
    {"de_DE", Style::Decimal, false, "1.234,56", "1234.56", 8},
    {"de_DE", Style::Decimal, false, "12,5", "12.5", 4},
    {"de_CH", Style::Decimal, false, "1’234.5", "1234.5", 7},
    {"fr_FR", Style::Decimal, false, "1\u202f234,5", "1234.5", 7},
    {"ja_JP", Style::Decimal, false, "1,234", "1234", 5},
    {"hi_IN", Style::Decimal, false, "12,34,567.5", "1234567.5", 11},
    {"en_US", Style::SpellOut, false, "twenty-one", "21", 10},
    {"en_US", Style::SpellOut, false, "nothing here", nullptr, 0},
};

} // namespace

TEST(NumberFormatterTest, ParsesTheNumberAtTheStartOfTheRange)
{
    for (const ParseCase &c : kParseCases) {
        NumberFormatter f = formatter(c.style, c.locale);
        f.setLenient(c.lenient);
        const QString text = u(c.text);
        std::optional<Decimal> value;
        // Goes in as the whole text and, on success, comes back as the part that was read.
        TextRange range{0, text.size()};
        mirvo::Error error;
        const bool ok = f.getObjectValue(&value, text, &range, &error);
        // A refused text has to report its domain and code through error and leave value empty.
        if (!c.expected) {
            EXPECT_FALSE(ok) << c.locale << " " << c.text;
            EXPECT_EQ(error.domain(), QString::fromLatin1(mirvo::kCocoaErrorDomain)) << c.text;
            EXPECT_EQ(error.code(), mirvo::kFormattingError) << c.text;
            EXPECT_FALSE(value.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(ok) << c.locale << " " << c.text << ": " << error.localizedDescription().toStdString();
        // ASSERT and not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toString(), QString::fromLatin1(c.expected)) << c.locale << " " << c.text;
        EXPECT_EQ(range.location, 0) << c.text;
        EXPECT_EQ(range.length, c.consumed) << c.locale << " " << c.text;
    }
}

TEST(NumberFormatterTest, ParsesWithinARange)
{
    const NumberFormatter f = formatter(Style::Decimal, "en_US");
    const QString text = u("ab 42.5 cd");
    std::optional<Decimal> value;
    // A range is a start and a length. The trailing space is not part of the number, so {3, 5}
    // shrinks to {3, 4}.
    TextRange range{3, 5}; // "42.5 "
    ASSERT_TRUE(f.getObjectValue(&value, text, &range, nullptr));
    EXPECT_EQ(*value, dec("42.5"));
    EXPECT_EQ(range, (TextRange{3, 4}));

    TextRange cut{3, 2}; // "42": the range's end bounds the number
    ASSERT_TRUE(f.getObjectValue(&value, text, &cut, nullptr));
    EXPECT_EQ(*value, Decimal(42));

    // The text has 10 units, so a start of 50 lies past its end and the call must return false
    // without reading there.
    TextRange outside{50, 10};
    EXPECT_FALSE(f.getObjectValue(&value, text, &outside, nullptr));
}

TEST(NumberFormatterTest, NumberFromStringNeedsTheWholeText)
{
    const NumberFormatter f = formatter(Style::Decimal, "en_US");
    // Trailing spaces are tolerated, but other leftovers refuse the text. getObjectValue differs:
    // it stops where the number ends, as in the "5+3" row.
    EXPECT_EQ(f.numberFromString(u("12.5")), dec("12.5"));
    EXPECT_EQ(f.numberFromString(u("12.5  ")), dec("12.5"));
    EXPECT_EQ(f.numberFromString(u("12.5x")), std::nullopt);
    EXPECT_EQ(f.numberFromString(QString()), std::nullopt);
}

TEST(NumberFormatterTest, HugeAndBrokenTextsGiveAnswers)
{
    const NumberFormatter f = formatter(Style::Decimal, "en_US");
    // More digits than a Decimal holds round to 38; an exponent past its
    // range is refused.
    const QString manyDigits = QString(60, QLatin1Char('1'));
    const std::optional<Decimal> rounded = f.numberFromString(manyDigits);
    ASSERT_TRUE(rounded.has_value());
    // Of 60 digits 38 are kept, and the other 60 - 38 = 22 places move into the exponent. For
    // 200000 nines that exponent would be near 200000, past the range.
    EXPECT_EQ(rounded->exponent(), 22);
    EXPECT_EQ(f.numberFromString(QString(200000, QLatin1Char('9'))), std::nullopt);
    // A high surrogate without its partner, a digit, a lone low surrogate and a noncharacter: text
    // that is not valid UTF-16 must give no value.
    const QChar broken[] = {QChar(0xd800), QChar('1'), QChar(0xdc00), QChar(0xffff)};
    EXPECT_EQ(f.numberFromString(QString(broken, 4)), std::nullopt);
    EXPECT_EQ(formatter(Style::SpellOut, "en_US").numberFromString(QString(100000, QLatin1Char('a'))), std::nullopt);
}

TEST(NumberFormatterTest, ReadingExactlyRefusesWhatTheDecimalCannotHold)
{
    NumberFormatter f = formatter(Style::Decimal, "en_US");
    EXPECT_FALSE(f.readsExactly());
    // Exact reading is off by default and replaces rounding with refusal. Sixty ones, rounded to
    // 38 digits in the test above, now give nothing, while 38 ones followed by 22 zeros pass,
    // being 38 digits times a power of ten.
    f.setReadsExactly(true);
    EXPECT_EQ(f.numberFromString(u("1,234.5")), dec("1234.5"));
    EXPECT_EQ(f.numberFromString(QString(60, QLatin1Char('1'))), std::nullopt);
    EXPECT_EQ(f.numberFromString(QString(38, QLatin1Char('1')) + QString(22, QLatin1Char('0'))),
              Decimal::fromString(QString(38, QLatin1Char('1')) + QString(22, QLatin1Char('0'))));
    EXPECT_EQ(f.numberFromString(QString(200000, QLatin1Char('9'))), std::nullopt);
    const NumberFormatter copy = f;
    EXPECT_TRUE(copy.readsExactly());

    for (Style style : {Style::Decimal, Style::Currency}) {
        NumberFormatter exact = formatter(style, "en_US");
        // Lenient parsing accepts more texts, so more of the table gets as far as the comparison
        // of values.
        exact.setLenient(true);
        exact.setReadsExactly(true);
        for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
            const std::optional<Decimal> read = exact.numberFromString(c.text);
            if (!read)
                continue; // a style may refuse the exponent; never a wrong value
            EXPECT_FALSE(read->isNaN()) << c.text.toStdString();
            // No exact text here means that the number has no exact value to compare with, so
            // having read one at all counts as a failure.
            const std::optional<QString> expected = c.exactText();
            ASSERT_TRUE(expected) << c.text.toStdString() << " read as " << read->toString().toStdString();
            EXPECT_EQ(read->toString(), *expected) << c.text.toStdString();
        }
    }
}

TEST(NumberFormatterTest, PartialStringsThatCanStillBecomeNumbers)
{
    const NumberFormatter f = formatter(Style::Decimal, "en_US");
    struct Case
    {
        const char *text;
        bool valid;
    };
    // An empty text or a lone "-" is not a number yet but can become one with more typing, so both
    // are valid. Nothing typed after "x1" could do that.
    const Case cases[] = {{"", true}, {"-", true}, {"12", true}, {"12.", true}, {"1,234", true},
                          {"abc", false}, {"x1", false}};
    for (const Case &c : cases) {
        QString text = u(c.text);
        // An empty selection at the end, where the cursor stands after typing.
        TextRange selection{text.size(), 0};
        QString description;
        EXPECT_EQ(f.isPartialStringValid(&text, &selection, QString(), TextRange{0, 0}, &description), c.valid)
            << c.text;
        EXPECT_EQ(text, u(c.text)) << "the text is never rewritten";
    }
}
