// The template editor's controls in the helper's frames: the payee field
// beside the import-rules button, what editing and the splits show, the
// picture's inset, the resize's duration and the drag of the splits area.
#include "QVTTransactionTemplateEditorControlPlacement.h"
#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include "defaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using PlacedHelper = QVTTransactionTemplateEditorLayoutHelper;
namespace Placement = QVTTransactionTemplateEditorControlPlacement;

bool samePlacedRect(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// An editor 600 wide, moved 1 down and with its buttons shown. The offset puts the upper fields at
// y 5 and the lower ones at 26, so the expected values below depend on it.
PlacedHelper placedEditor(bool details)
{
    PlacedHelper helper = PlacedHelper::withoutUserDefaults();
    helper.setEditorWidth(600);
    helper.setOffset(QPointF(0, 1));
    helper.setShowEditingControlls(true);
    helper.setShowDetails(details);
    return helper;
}

// The button keeps to the right end of the payee's frame, 150 + 253 = 403, and the field gives up
// the button's width plus 2. At 40.5 the button starts at 362.5 and the field ends at 360.5. The
// gap stays at width 0 too, where the field ends at 401.
TEST(TemplateControlPlacementTest, PayeeFieldEndsTwoBeforeTheImportRulesButton)
{
    const PlacedHelper helper = placedEditor(true);
    for (double buttonWidth : {0.0, 19.0, 40.5}) {
        const auto c = Placement::placeControls(helper, buttonWidth);
        EXPECT_EQ(c.importRulesButton.x() - c.payeeField.right(), 2) << buttonWidth;
        EXPECT_EQ(c.importRulesButton.right(), helper.payeeFrame().right()) << buttonWidth;
        EXPECT_EQ(c.importRulesButton.width(), buttonWidth);
        EXPECT_EQ(c.importRulesButton.y(), 5);
        EXPECT_EQ(c.importRulesButton.height(), 19);
        EXPECT_EQ(c.payeeField.x(), 150);
    }
}

// The drag strip lies across the lower edge of the splits: they end at 47 + 88 = 135, and the
// strip runs from 131 to 139, 4 to either side.
TEST(TemplateControlPlacementTest, ControlsTakeTheirFrames)
{
    const PlacedHelper helper = placedEditor(true);
    const auto c = Placement::placeControls(helper, 19);
    struct Case
    {
        const char *name;
        QRectF placed;
        QRectF expected;
    };
    const Case cases[] = {
        {"payee field", c.payeeField, {150, 5, 232, 19}},
        {"import rules", c.importRulesButton, {384, 5, 19, 19}},
        {"schedule button in the date's place", c.scheduleButton, {48, 5, 100, 19}},
        {"picture inset by 4", c.imageView, {4, 5, 38, 38}},
        {"type pop-up", c.transactionTypePopUp, {48, 26, 79, 19}},
        {"disclosure", c.detailsDisclosureButton, {129, 26, 19, 19}},
        {"category", c.categoryField, {150, 26, 126, 19}},
        {"memo", c.memoField, {278, 26, 125, 19}},
        {"debit", c.debitAmountField, {405, 5, 95, 19}},
        {"credit", c.creditAmountField, {502, 5, 95, 19}},
        {"account", c.accountField, {405, 26, 192, 19}},
        {"splits", c.detailsFrameView, {48, 47, 355, 88}},
        {"add", c.addDetailButton, {31, 115, 18, 18}},
        {"remove", c.removeDetailButton, {31, 100, 18, 18}},
        {"save", c.saveButton, {503, 122, 95, 17}},
        {"revert", c.revertButton, {503, 103, 95, 17}},
        {"drag strip", c.adjustDetailsView, {48, 131, 355, 8}},
    };
    for (const Case &k : cases)
        EXPECT_PRED2(samePlacedRect, k.placed, k.expected) << k.name;
    EXPECT_TRUE(c.buttonsShown);
    EXPECT_TRUE(c.detailsShown);
}

// Runs all four pairs, since buttonsShown must follow editing alone and detailsShown the splits
// alone.
TEST(TemplateControlPlacementTest, WhatEditingAndTheSplitsShow)
{
    struct Case
    {
        bool editing, details;
    };
    for (const Case k : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        PlacedHelper helper = placedEditor(k.details);
        // Replaces the true that placedEditor has set.
        helper.setShowEditingControlls(k.editing);
        const auto c = Placement::placeControls(helper, 19);
        EXPECT_EQ(c.buttonsShown, k.editing);
        EXPECT_EQ(c.detailsShown, k.details);
        // The strip stays; with the splits hidden it lies below the view.
        EXPECT_FALSE(c.adjustDetailsView.isEmpty());
        if (!k.details)
            EXPECT_GT(c.adjustDetailsView.y(), helper.editorHeight());
    }
}

// The slow resize is fixed at 5000 ms. The ordinary one has to be above 0 and under a second, so
// its exact length can change without breaking this test.
TEST(TemplateControlPlacementTest, HoldingControlSlowsTheResizeDown)
{
    EXPECT_EQ(Placement::resizeAnimationMilliseconds(true), 5000);
    EXPECT_LT(Placement::resizeAnimationMilliseconds(false), 1000);
    EXPECT_GT(Placement::resizeAnimationMilliseconds(false), 0);
}

TEST(TemplateControlPlacementTest, DraggingTheStripResizesAndStoresTheSplitsHeight)
{
    // Declared before the defaults and so destroyed after them: the folder outlives the object
    // that keeps its file there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    mirvo::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    PlacedHelper helper(defaults);
    helper.setShowDetails(true);
    const QString key = QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight);

    struct Step
    {
        double dy, extra;
    };
    // Down grows, up shrinks, never below the base height.
    const Step steps[] = {{30, 30}, {-10, 20}, {-50, 0}, {12.5, 12.5}};
    // Each drag starts from the height the last one left: 0 + 30 = 30, 30 - 10 = 20, and 20 - 50
    // is held at 0. The overshoot of 30 is forgotten, so the next 12.5 counts from 0. The stored
    // value is read after each step, because every drag must write it at once.
    for (const Step &step : steps) {
        Placement::dragSplitsArea(helper, step.dy);
        EXPECT_EQ(helper.lineItemTableExtraHeight(), step.extra) << step.dy;
        EXPECT_EQ(helper.lineItemTableFrame().height(), 88 + step.extra) << step.dy;
        EXPECT_EQ(defaults.doubleForKey(key), step.extra) << step.dy;
    }
}

} // namespace
