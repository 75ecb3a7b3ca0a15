#include "WrittenValues.h"

#include <gtest/gtest.h>

using mirvo::Decimal;

namespace {

std::optional<QString> words(const char *amount)
{
    return WrittenValues::writtenStringFromValue(Decimal::fromString(QString::fromLatin1(amount)));
}

TEST(WrittenValuesTest, AmountsInWordsKeepEveryBlankOfTheirJoins)
{
    const struct {
        const char *amount;
        const char *text;
    } cases[] = {
        {"123.45", " One Hundred Twenty Three and 45/100"},
        {"21", " Twenty One and 00/100"},
        {"20", " Twenty  and 00/100"},
        {"101", " One Hundred One and 00/100"},
        {"1000", " One Thousand  and 00/100"},
        {"1000500", " One Million Five Hundred  and 00/100"},
        {"1234567.89", " One Million Two Hundred Thirty Four Thousand Five Hundred Sixty Seven and 89/100"},
        {"0.5", "  and 50/100"},
        {"0", "Zero"},
        {"0.004", "Zero"},
        {"-45.10", " Forty Five and 10/100"},
        // Figures and words from one rounding: 99.999 shows 100.00.
        {"99.999", " One Hundred  and 00/100"},
        {"2.675", " Two and 68/100"},
        {"0.005", "  and 01/100"},
        // Beyond a 32-bit whole part, up to the last group word.
        {"2147483648", " Two Billion One Hundred Forty Seven Million Four Hundred Eighty Three Thousand Six Hundred "
                       "Forty Eight and 00/100"},
        {"999999999999999999999.99",
         " Nine Hundred Ninety Nine Quintillion Nine Hundred Ninety Nine Quadrillion Nine Hundred Ninety Nine "
         "Trillion Nine Hundred Ninety Nine Billion Nine Hundred Ninety Nine Million Nine Hundred Ninety Nine "
         "Thousand Nine Hundred Ninety Nine and 99/100"},
        {"5000000000000000000", " Five Quintillion  and 00/100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(words(c.amount), QString::fromLatin1(c.text)) << c.amount;
}

TEST(WrittenValuesTest, AmountsTheWordsCannotNameHaveNoText)
{
    EXPECT_EQ(words("1000000000000000000000"), std::nullopt);
    EXPECT_EQ(words("999999999999999999999.995"), std::nullopt); // rounds up to 10^21
    EXPECT_EQ(WrittenValues::writtenStringFromValue(Decimal::notANumber()), std::nullopt);
}

TEST(WrittenValuesTest, WordLookupsAnswerNothingOutsideTheirRange)
{
    EXPECT_EQ(WrittenValues::stringForSingleDigit(0), QString());
    EXPECT_EQ(WrittenValues::stringForSingleDigit(19), QStringLiteral("Nineteen"));
    EXPECT_EQ(WrittenValues::stringForSingleDigit(20), std::nullopt);
    EXPECT_EQ(WrittenValues::stringForTensDigit(9), QStringLiteral("Ninety"));
    EXPECT_EQ(WrittenValues::stringForTensDigit(-1), std::nullopt);
    EXPECT_EQ(WrittenValues::stringForLargeAmount(0), std::nullopt);
    EXPECT_EQ(WrittenValues::stringForLargeAmount(6), QStringLiteral("Quintillion"));
    EXPECT_EQ(WrittenValues::stringForLargeAmount(7), std::nullopt);
}

} // namespace
