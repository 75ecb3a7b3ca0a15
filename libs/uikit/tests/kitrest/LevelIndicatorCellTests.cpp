// The income level cell and the levels it shares with the two level
// indicator controls.
#include "controls/ExpenseLevelIndicator.h"
#include "controls/IncomeLevelIndicator.h"
#include "controls/IncomeLevelIndicatorCell.h"

#include "../UiKitTestSupport.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// Both levels follow from the maximum alone, nine tenths and half of it. The cases vary the value
// from 0 to past the maximum to show that it has no influence.
TEST(IncomeLevelIndicatorCell, TakesTheIncomeLevelsForEveryValue)
{
    struct Case
    {
        double maximum;
        double value;
        double warning;
        double critical;
    };
    // 0.9 is single precision: 0.9 × 200 lies just under 180.
    const Case cases[] = {
        {200, 200, double(0.9f) * 200, 100},
        {200, 30, double(0.9f) * 200, 100},
        {1000, 0, double(0.9f) * 1000, 500},
        {0, 5, double(0.9f) * 0.001, 0.0005}, // a zero maximum is kept as 0.001
    };
    for (const Case &c : cases) {
        IncomeLevelIndicatorCell cell;
        cell.setMaxValue(c.maximum);
        cell.setDoubleValue(c.value);
        EXPECT_DOUBLE_EQ(cell.warningValue(), c.warning) << c.value << " of " << c.maximum;
        EXPECT_DOUBLE_EQ(cell.criticalValue(), c.critical) << c.value << " of " << c.maximum;
    }
    IncomeLevelIndicatorCell cell;
    cell.setMaxValue(200);
    cell.setDoubleValue(200);
    // 0.9f is about 0.89999998, which puts the level near 179.999995. Computed with a double 0.9
    // it would be 180 and fail the first check.
    EXPECT_LT(cell.warningValue(), 180.0);
    EXPECT_GT(cell.warningValue(), 179.999);
    // The critical level under the warning one: short of half the goal is
    // the alarming end, past nine tenths the good one.
    const QColor full = cell.barColor();
    // 40 is under the critical level of 100, where the value of 200 before it was over the warning
    // level.
    cell.setDoubleValue(40);
    const QColor shortOfGoal = cell.barColor();
    EXPECT_GT(full.green(), full.red());
    EXPECT_GT(shortOfGoal.red(), shortOfGoal.green());
}

TEST(IncomeLevelIndicatorCell, AgreesWithBothControlsAtTheMaximum)
{
    for (const double maximum : {200.0, 37.5, 0.0}) {
        IncomeLevelIndicatorCell cell;
        cell.setMaxValue(maximum);
        // The value is read back from the cell because a maximum of 0 is stored as 0.001; passing
        // 0 would not be the full value.
        cell.setDoubleValue(cell.maxValue());
        IncomeLevelIndicator income;
        income.setMaxValue(maximum);
        income.setDoubleValue(income.maxValue());
        ExpenseLevelIndicator expense;
        expense.setMaxValue(maximum);
        expense.setDoubleValue(expense.maxValue());

        EXPECT_EQ(income.maxValue(), cell.maxValue()) << maximum;
        // Compared exactly, not within a tolerance, so a control that used a double 0.9 for its
        // level would fail here.
        EXPECT_EQ(income.warningValue(), cell.warningValue()) << maximum;
        EXPECT_EQ(income.criticalValue(), cell.criticalValue()) << maximum;
        EXPECT_EQ(expense.cell().warningValue(), cell.warningValue()) << maximum;
        EXPECT_EQ(expense.cell().criticalValue(), cell.criticalValue()) << maximum;
    }
}

TEST(IncomeLevelIndicatorCell, FullValueStillShowsTheCheckMark)
{
    IncomeLevelIndicatorCell cell;
    cell.setMaxValue(100);
    // The cutoff for a full value lies between 99.9 and 99.996, so a tiny remainder still earns
    // the check mark.
    cell.setDoubleValue(99.996);
    EXPECT_TRUE(cell.showsCheckMark());
    cell.setDoubleValue(99.9);
    EXPECT_FALSE(cell.showsCheckMark());
}

TEST(IncomeLevelIndicatorCell, ColumnCellColoursEachRowByTheIncomeLevels)
{
    QStandardItemModel model;
    for (const double earned : {30.0, 95.0}) {
        auto *item = new QStandardItem;
        item->setData(earned, Qt::DisplayRole);
        // Each row brings its own maximum through this role and its value through the display
        // role; with 100 the levels are 90 and 50.
        item->setData(100.0, ExpenseLevelIndicatorCell::MaxValueRole);
        model.appendRow(item);
    }
    QTableView table;
    table.setModel(&model);
    // A view doesn't own its delegates, so the table is made the parent to have the cell deleted
    // with it.
    table.setItemDelegateForColumn(0, new IncomeLevelIndicatorCell(&table));
    table.setColumnWidth(0, 120);
    table.resize(200, 100);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    saveScreenshot(&table, QStringLiteral("income-level-column"));

    const QImage image = table.viewport()->grab().toImage();
    const auto barPixel = [&](int row) {
        // visualRect() is in viewport coordinates, which is why the viewport is grabbed and not
        // the table with its headers.
        const QRect rect = table.visualRect(model.index(row, 0));
        // Six pixels in from the left is inside the bar even for the row at 30 of 100.
        return image.pixelColor(rect.left() + 6, rect.center().y()).rgb();
    };
    // 30 of 100 is short of the critical half; 95 is past the warning level.
    // With the expense levels the first row would look fine.
    const QColor alarmed = ExpenseLevelIndicatorCell::barColor(30, 90, 50);
    const QColor good = ExpenseLevelIndicatorCell::barColor(95, 90, 50);
    // If both colours were equal, the row checks below would prove nothing.
    ASSERT_NE(alarmed.rgb(), good.rgb());
    EXPECT_EQ(barPixel(0), alarmed.rgb());
    EXPECT_EQ(barPixel(1), good.rgb());
    // With the critical level of 100 above the warning level of 75 the scale runs the other way
    // and 30 gets the good colour, so row 0 does tell the two sets of levels apart.
    EXPECT_EQ(ExpenseLevelIndicatorCell::barColor(30, 75, 100).rgb(), good.rgb());
}
