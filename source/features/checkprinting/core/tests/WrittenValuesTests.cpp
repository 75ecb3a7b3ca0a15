/*
 * Checks the wording of check amounts in two ways: against tables of exact strings, and against a
 * second speller that shares no code with WrittenValues. For the second way an amount is held as
 * groups of three digits, lowest first, plus cents. amountText() turns them into decimal text for
 * WrittenValues, ReferenceSpeller spells the same groups directly, and expectSpelledAsReference()
 * compares the two. Nothing is shared between tests, so their order does not matter.
 */
#include "WrittenValues.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using mirvo::Decimal;

namespace {

// Amounts are passed as text so that Decimal sees the exact digits. As a binary double, 2.675 lies
// just below its written value and could round to 67 cents where the table expects 68.
std::optional<QString> words(const char *amount)
{
    return WrittenValues::writtenStringFromValue(Decimal::fromString(QString::fromLatin1(amount)));
}

TEST(WrittenValuesTest, AmountsInWordsKeepEveryBlankOfTheirJoins)
{
    // Double blanks are intended: an empty part still gets its separator. 20 is "Twenty" joined to
    // an empty unit, hence two blanks before "and"; 0.5 has no words at all, hence two blanks at
    // the start. An amount that rounds to 0.00 reads just "Zero", and a minus sign is dropped.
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
    // The words reach seven groups of three digits, so 21 whole digits; 10^21 has 22.
    EXPECT_EQ(words("1000000000000000000000"), std::nullopt);
    EXPECT_EQ(words("999999999999999999999.995"), std::nullopt); // rounds up to 10^21
    EXPECT_EQ(WrittenValues::writtenStringFromValue(Decimal::notANumber()), std::nullopt);
}

TEST(WrittenValuesTest, WordLookupsAnswerNothingOutsideTheirRange)
{
    // Digit 0 is a valid lookup with an empty word, unlike 20, which has no value at all. The
    // joins depend on that difference, since an empty word keeps its blank.
    EXPECT_EQ(WrittenValues::stringForSingleDigit(0), QString());
    EXPECT_EQ(WrittenValues::stringForSingleDigit(19), QStringLiteral("Nineteen"));
    EXPECT_EQ(WrittenValues::stringForSingleDigit(20), std::nullopt);
    EXPECT_EQ(WrittenValues::stringForTensDigit(9), QStringLiteral("Ninety"));
    EXPECT_EQ(WrittenValues::stringForTensDigit(-1), std::nullopt);
    EXPECT_EQ(WrittenValues::stringForLargeAmount(0), std::nullopt);
    EXPECT_EQ(WrittenValues::stringForLargeAmount(6), QStringLiteral("Quintillion"));
    EXPECT_EQ(WrittenValues::stringForLargeAmount(7), std::nullopt);
}

// An independent speller for the checks' words, written from the joins a check
// reads: every part of a join is separated by one blank even when it is empty.
// It works on the decimal digits of the amount, not on the implementation's
// tables or arithmetic, so a wrong word, a wrong teen or a lost blank shows.
class ReferenceSpeller
{
public:
    // The words of a whole amount of groups of three digits (lowest first) and
    // its cents, as a check writes them.
    static std::string spell(const std::vector<int> &groupsLowestFirst, int cents)
    {
        // "Zero" needs the cents to be zero too; with 50 cents and no whole part the amount goes
        // through the join below.
        bool allZero = cents == 0;
        for (int g : groupsLowestFirst)
            allZero = allZero && g == 0;
        if (allZero)
            return "Zero";
        std::string accumulated;
        for (size_t index = 0; index < groupsLowestFirst.size(); ++index) {
            const int group = groupsLowestFirst[index];
            // A zero group adds neither words nor its group word: 1000500 has no units of its own
            // kind missing, and {0, 0, 1} reads "One Million" without "Thousand".
            if (group == 0)
                continue;
            const std::string words = belowThousand(group);
            // Higher groups go in front of what the lower ones gave, even when that is empty. For
            // {0, 1} this yields "One Thousand " with a trailing blank, and the final join makes
            // it " One Thousand  and 00/100".
            accumulated = index == 0 ? words : join({words, kGroupWords[index], accumulated});
        }
        // Needs cents from 0 to 99, which always gives two digits: 5 becomes "05".
        char centsText[3] = {char('0' + cents / 10), char('0' + cents % 10), 0};
        return join({"", accumulated, "and", std::string(centsText) + "/100"});
    }

private:
    static std::string join(std::initializer_list<std::string> parts)
    {
        std::string text;
        // A flag, not a test for empty text: after an empty first part the blank must still be
        // written, which is where the leading blank of each amount comes from.
        bool first = true;
        for (const std::string &part : parts) {
            if (!first)
                text += ' ';
            text += part;
            first = false;
        }
        return text;
    }

    static std::string belowThousand(int n)
    {
        // Below 20 one word covers both digits; from 20 on, tens and units are joined even if the
        // unit is 0. So 117 gives "One Hundred Seventeen", 40 gives "Forty " and 100 gives "One
        // Hundred ", the last two with a trailing blank.
        const int lastTwo = n % 100;
        const std::string tail = lastTwo < 20 ? std::string(kSmall[lastTwo])
                                              : join({kTensWords[lastTwo / 10], kSmall[lastTwo % 10]});
        const int hundreds = n / 100;
        return hundreds == 0 ? tail : join({kSmall[hundreds], "Hundred", tail});
    }

    static constexpr const char *kSmall[20] = {"",        "One",     "Two",       "Three",    "Four",
                                               "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                               "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                               "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    static constexpr const char *kTensWords[10] = {"",      "Ten",   "Twenty",  "Thirty", "Forty",
                                                   "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    static constexpr const char *kGroupWords[7] = {"",        "Thousand",    "Million",    "Billion",
                                                   "Trillion", "Quadrillion", "Quintillion"};
};

// The amount's decimal text from its groups (lowest first) and cents.
std::string amountText(const std::vector<int> &groupsLowestFirst, int cents)
{
    std::string text;
    bool leading = true;
    for (auto it = groupsLowestFirst.rbegin(); it != groupsLowestFirst.rend(); ++it) {
        char digits[4];
        // The first non-zero group is written plain and those after it are padded to three digits:
        // {5, 1} becomes "1005". Groups must stay within 0 to 999 to fit the buffer with its
        // terminator.
        std::snprintf(digits, sizeof digits, leading ? "%d" : "%03d", *it);
        if (leading && *it == 0)
            continue;
        text += digits;
        leading = false;
    }
    // Reached when all groups are zero, so that 50 cents become "0.50" and not ".50".
    if (text.empty())
        text = "0";
    char centsText[4];
    std::snprintf(centsText, sizeof centsText, ".%02d", cents);
    return text + centsText;
}

void expectSpelledAsReference(const std::vector<int> &groups, int cents)
{
    const std::string amount = amountText(groups, cents);
    const std::optional<QString> written =
        WrittenValues::writtenStringFromValue(Decimal::fromString(QString::fromStdString(amount)));
    // Stops before the empty optional is dereferenced. The assertion only leaves this helper, so
    // the caller's loop goes on with the next amount.
    ASSERT_TRUE(written.has_value()) << amount;
    EXPECT_EQ(written->toStdString(), ReferenceSpeller::spell(groups, cents)) << amount;
}

TEST(WrittenValuesTest, EveryWholeAmountBelowTwoThousandReadsAsTheReferenceSpeller)
{
    // Splits n into its lowest group and the thousands: 1234 becomes {234, 1}. Below 1000 the
    // upper group is 0 and both sides skip it.
    for (int n = 0; n < 2000; ++n)
        expectSpelledAsReference({n % 1000, n / 1000}, 0);
}

TEST(WrittenValuesTest, EveryCentsFractionReadsAsTheReferenceSpeller)
{
    // Runs each cents value without a whole part and with one, since 0 with no cents takes the
    // separate "Zero" path.
    for (int cents = 0; cents < 100; ++cents) {
        expectSpelledAsReference({0}, cents);
        expectSpelledAsReference({13}, cents);
    }
}

TEST(WrittenValuesTest, AmountsSpreadUpToTheLastGroupWordReadAsTheReferenceSpeller)
{
    // Each group of every size: empty, a teen, a round ten, a full hundred,
    // the largest, and seeded random ones, so each group word meets each
    // kind of three-digit group next to empty and full neighbours.
    const int typicalGroups[] = {0, 1, 10, 13, 19, 20, 40, 99, 100, 111, 117, 500, 910, 999};
    // The fixed seed repeats the same engine sequence in each run, so a failing amount comes up
    // again.
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> anyGroup(0, 999);
    std::uniform_int_distribution<int> anyCents(0, 99);
    // Seven is the number of entries in kGroupWords; an eighth group would index past the table.
    for (int size = 1; size <= 7; ++size) {
        for (int top : typicalGroups) {
            if (top == 0)
                continue;
            for (int lower : typicalGroups) {
                std::vector<int> groups(size, lower);
                groups.back() = top;
                expectSpelledAsReference(groups, 0);
                // Leaves only zeros between the ends: size 3 with top 19 and lower 40 gives
                // 19000040. At size 1 both ends are the same element, so it must keep the top
                // value.
                std::vector<int> single(size, 0);
                single.back() = top;
                single.front() = size > 1 ? lower : top;
                expectSpelledAsReference(single, anyCents(random));
            }
        }
        for (int i = 0; i < 300; ++i) {
            std::vector<int> groups(size);
            for (int &g : groups)
                g = anyGroup(random);
            // A zero on top would make the amount shorter than the size being tested.
            if (groups.back() == 0)
                groups.back() = 1;
            expectSpelledAsReference(groups, anyCents(random));
        }
    }
}

} // namespace
