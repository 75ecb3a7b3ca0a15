/*
 * Checks how a range of values and a requested number of lines become an axis with round ends and
 * a round step. A table of cases runs through one parameterized test, which compares the ends, the
 * step and the places where the axis is zero. Two plain tests then cover the mapping to fractions
 * of the axis and ranges that are not numbers.
 */
#include "QVTReportAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct AxisCase
{
    double min;
    double max;
    // Counts lines, not steps: 0 to 100 with 5 gives four steps of 25, with 6 five steps of 20. It
    // is a target and no limit, as 5 to 5 with 6 gives six steps and so seven lines.
    std::size_t requested;
    double axisMin;
    double axisMax;
    double stepSize;
    std::size_t stepCount;
    // Indexes of the lines at zero, empty when the axis does not reach zero, as for 4 to 16.
    std::vector<std::size_t> origins;
};

class ReportAxisTest : public testing::TestWithParam<AxisCase>
{
};

TEST_P(ReportAxisTest, RoundsTheRangeOutwardsToWholeSteps)
{
    const AxisCase &c = GetParam();
    const QVTReportAxis axis(c.min, c.max, c.requested);
    EXPECT_EQ(axis.axisMin(), c.axisMin);
    EXPECT_EQ(axis.axisMax(), c.axisMax);
    EXPECT_EQ(axis.stepSize(), c.stepSize);
    EXPECT_EQ(axis.stepCount(), c.stepCount);
    std::vector<std::size_t> origins;
    // The end is included because an axis of n steps has n + 1 lines.
    for (std::size_t step = 0; step <= axis.stepCount(); ++step) {
        if (axis.isOriginStepIndex(step))
            origins.push_back(step);
    }
    EXPECT_EQ(origins, c.origins);
}

// The range -350 to 1200 widens to -500 to 1500 in steps of 500, with zero at index 1, and swapped
// ends give the same axis. Equal ends still give an axis with a length.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ReportAxisTest,
    testing::Values(AxisCase{0, 1234, 6, 0, 1250, 250, 5, {0}}, AxisCase{-350, 1200, 6, -500, 1500, 500, 4, {1}},
                    AxisCase{1200, -350, 6, -500, 1500, 500, 4, {1}}, AxisCase{5, 5, 6, 4, 16, 2, 6, {}},
                    AxisCase{0, 0, 6, 0, 10, 2, 5, {0}}, AxisCase{-3, -3, 6, -4, 8, 2, 6, {2}},
                    AxisCase{0, 9, 6, 0, 10, 2, 5, {0}}, AxisCase{0.2, 0.3, 6, 0, 1, 1, 1, {0}},
                    AxisCase{0, 1234, 2, 0, 10000, 10000, 1, {0}}, AxisCase{0, 100, 5, 0, 100, 25, 4, {0}},
                    AxisCase{0, 100, 6, 0, 100, 20, 5, {0}}));

TEST(ReportAxisValuesTest, MapsStepsAndValuesToFractionsOfTheAxis)
{
    const QVTReportAxis axis(-350, 1200, 6);
    EXPECT_EQ(axis.valueForStepIndex(4), 1500);
    EXPECT_EQ(axis.scaledValueForStepIndex(0), 0);
    EXPECT_EQ(axis.scaledValueForStepIndex(4), 1);
    // Zero lies 500 above the lower end of an axis 2000 long, hence 0.25.
    EXPECT_EQ(axis.scaledValue(0), 0.25);
}

TEST(ReportAxisValuesTest, ARangeThatIsNotANumberLeavesEveryFieldZero)
{
    // One bad end is enough, whichever it is. The step count of 0 sets such an axis apart from
    // those in the table, which have at least one step.
    for (const auto &[min, max] : {std::pair{std::nan(""), 10.0}, std::pair{0.0, std::nan("")},
                                   std::pair{std::nan(""), std::nan("")}}) {
        const QVTReportAxis axis(min, max, 6);
        EXPECT_EQ(axis.axisMin(), 0);
        EXPECT_EQ(axis.axisMax(), 0);
        EXPECT_EQ(axis.stepSize(), 0);
        EXPECT_EQ(axis.stepCount(), 0u);
    }
}

} // namespace
