// The axis layout: the table of ranges and requested step counts, the
// mapping of values and indexes, and ranges that cannot be laid out.

#include "structures/QVTFMathematicalAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct AxisCase
{
    double minimum;
    double maximum;
    std::size_t requested;
    double step;
    double axisMin;
    double axisMax;
    std::size_t count;
};

class AxisLayout : public ::testing::TestWithParam<AxisCase>
{
};

} // namespace

TEST_P(AxisLayout, ChoosesStepAndRoundsTheEndsOutward)
{
    const AxisCase &c = GetParam();
    QVTFMathematicalAxis axis(c.minimum, c.maximum, c.requested);
    EXPECT_DOUBLE_EQ(axis.stepSize(), c.step);
    EXPECT_DOUBLE_EQ(axis.axisMin(), c.axisMin);
    EXPECT_DOUBLE_EQ(axis.axisMax(), c.axisMax);
    EXPECT_EQ(axis.stepCount(), c.count);

    // Rescaling answers the same count as the constructor laid out.
    QVTFMathematicalAxis again;
    EXPECT_EQ(again.rescaleWithMin(c.minimum, c.maximum, c.requested), c.count);
    EXPECT_TRUE(again == axis);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AxisLayout,
    ::testing::Values(AxisCase{3, 40, 10, 5, 0, 40, 8}, AxisCase{4, 41, 10, 5, 0, 45, 9},
                      // 7 steps chosen, 8 after rounding the ends.
                      AxisCase{-7, 123, 8, 20, -20, 140, 8}, AxisCase{0, 100, 5, 25, 0, 100, 4},
                      AxisCase{0, 100, 6, 20, 0, 100, 5},
                      // No step below 200 is offered for this range.
                      AxisCase{0, 1000, 11, 200, 0, 1000, 5},
                      // The first pass finds nothing; the second offers 100.
                      AxisCase{0, 37, 2, 100, 0, 100, 1},
                      // Reversed ends, and equal ends (a range of 10 above them).
                      AxisCase{12, 3, 10, 1, 3, 12, 9}, AxisCase{5, 5, 5, 2.5, 5, 15, 4},
                      AxisCase{0, 0.003, 10, 1, 0, 1, 1}, AxisCase{-250, -10, 6, 50, -250, 0, 5},
                      // Fewer than two requested steps count as two.
                      AxisCase{0, 37, 1, 100, 0, 100, 1}, AxisCase{0, 37, 0, 100, 0, 100, 1},
                      // The smallest step for a range up to 1 is 0.2.
                      AxisCase{0, 0.5, 1000, 0.2, 0, 0.6000000000000001, 3}));

TEST(Axis, ReversedEndsLayOutLikeOrderedOnes)
{
    EXPECT_TRUE(QVTFMathematicalAxis(12, 3, 10) == QVTFMathematicalAxis(3, 12, 10));
    EXPECT_FALSE(QVTFMathematicalAxis(3, 12, 10) == QVTFMathematicalAxis(3, 12, 4));
}

TEST(Axis, ValuesAndPositions)
{
    const QVTFMathematicalAxis axis(-7, 123, 8); // -20 to 140 in steps of 20
    EXPECT_DOUBLE_EQ(axis.valueForStepIndex(0), -20);
    EXPECT_DOUBLE_EQ(axis.valueForStepIndex(8), 140);
    EXPECT_DOUBLE_EQ(axis.scaledValue(-20), 0);
    EXPECT_DOUBLE_EQ(axis.scaledValue(140), 1);
    EXPECT_DOUBLE_EQ(axis.scaledValue(60), 0.5);
    EXPECT_DOUBLE_EQ(axis.scaledValueForStepIndex(2), 0.25);
    EXPECT_DOUBLE_EQ(axis.scaledValue(-100), -0.5); // outside the axis, outside 0..1

    for (std::size_t index = 0; index <= axis.stepCount(); ++index)
        EXPECT_EQ(axis.isOriginStepIndex(index), index == 1) << index;
    EXPECT_FALSE(QVTFMathematicalAxis(3, 40, 10).isOriginStepIndex(1));
    EXPECT_TRUE(QVTFMathematicalAxis(3, 40, 10).isOriginStepIndex(0));
}

TEST(Axis, RangesThatCannotBeLaidOutKeepThePreviousAxis)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double huge = std::numeric_limits<double>::max();
    const struct
    {
        double minimum;
        double maximum;
    } cases[] = {{nan, 10}, {0, nan}, {nan, nan}, {-inf, 0}, {0, inf}, {-huge, huge}, {0, huge}, {1e300, 1e300}};

    for (const auto &c : cases) {
        QVTFMathematicalAxis axis(3, 40, 10);
        const QVTFMathematicalAxis before = axis;
        EXPECT_EQ(axis.rescaleWithMin(c.minimum, c.maximum, 10), 8u) << c.minimum << " " << c.maximum;
        EXPECT_TRUE(axis == before) << c.minimum << " " << c.maximum;
    }

    // A new axis over such a range stays empty.
    const QVTFMathematicalAxis empty(nan, 1, 10);
    EXPECT_EQ(empty.stepCount(), 0u);
    EXPECT_EQ(empty.stepSize(), 0);
}

TEST(Axis, CountsStayBoundedForAnyRequest)
{
    // The first pass never offers a step below a fifth of the range's power
    // of ten, so no request gives more than 50 chosen steps (plus rounding).
    const double ranges[][2] = {{0, 1}, {0, 9.99}, {-1e6, 1e6}, {1e-9, 2e-9}, {123.456, 98765.4321}};
    for (const auto &range : ranges) {
        for (std::size_t requested : {2u, 3u, 7u, 50u, 1000000u}) {
            const QVTFMathematicalAxis axis(range[0], range[1], requested);
            EXPECT_LE(axis.stepCount(), 52u);
            EXPECT_GE(axis.stepCount(), 1u);
            EXPECT_LE(axis.axisMin(), range[0]);
            EXPECT_GE(axis.axisMax(), range[1]);
        }
    }
}
