// Clicks on the template list's header: which presses start, what dragging
// does to the highlight, which releases reach the delegate.
#include "QVTTransactionTemplateTableHeaderClickTracker.h"
#include "QVTTransactionTemplateTableHeaderViewCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ClickTracker = QVTTransactionTemplateTableHeaderClickTracker;
using TrackedCell = QVTTransactionTemplateTableHeaderViewCell;

// The same 600-wide frame goes to the cell's draw plan and to the tracker's calls, so the points
// below fall on the fields that were laid out.
const QRectF kTrackedFrame(0, 0, 600, 33);
const QPointF kOnPicture(10, 5);
const QPointF kOnPayee(200, 5);
const QPointF kOnDate(100, 5);
const QPointF kOnCategory(200, 20);
// x 700 lies past the right edge of the 600-wide frame, so this point hits no field.
const QPointF kOffEveryField(700, 5);

// Gives a header cell that has been through one drawing pass for kTrackedFrame before the first
// mouse event; the plan itself is not needed. The helper is detached from the user defaults, so a
// stored picture-column setting cannot shift the fields under the fixed points.
TrackedCell trackedHeader()
{
    auto helper = std::make_shared<QVTTransactionTemplateEditorLayoutHelper>(
        QVTTransactionTemplateEditorLayoutHelper::withoutUserDefaults());
    TrackedCell cell;
    cell.setLayoutHelper(helper);
    (void)cell.drawPlan(kTrackedFrame);
    return cell;
}

enum class Mouse { Press, Drag, Release };

struct MouseStep
{
    Mouse kind;
    QPointF point;
    // Number of the highlighted field once the step is done, 0 for none.
    int highlightAfter;
};

TEST(TemplateHeaderClickTrackerTest, PressDragAndReleaseMakeAtMostOneClick)
{
    struct Case
    {
        const char *name;
        std::vector<MouseStep> steps;
        // Fields handed to the click callback, in order; empty when the gesture must not count as
        // a click.
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {"a plain click", {{Mouse::Press, kOnPayee, 3}, {Mouse::Release, kOnPayee, 0}}, {3}},
        {"a click in the lower row", {{Mouse::Press, kOnCategory, 8}, {Mouse::Release, kOnCategory, 0}}, {8}},
        {"dragged out and released outside",
         {{Mouse::Press, kOnPayee, 3}, {Mouse::Drag, kOnDate, 0}, {Mouse::Release, kOffEveryField, 0}},
         {}},
        {"dragged out and back in",
         {{Mouse::Press, kOnPayee, 3}, {Mouse::Drag, kOffEveryField, 0}, {Mouse::Drag, kOnPayee, 3},
          {Mouse::Release, kOnPayee, 0}},
         {3}},
        {"released over another field", {{Mouse::Press, kOnPayee, 3}, {Mouse::Release, kOnDate, 0}}, {}},
        {"the picture field starts nothing",
         {{Mouse::Press, kOnPicture, 0}, {Mouse::Drag, kOnPicture, 0}, {Mouse::Release, kOnPicture, 0}},
         {}},
        {"a press outside every field starts nothing",
         {{Mouse::Press, kOffEveryField, 0}, {Mouse::Drag, kOnPayee, 0}, {Mouse::Release, kOnPayee, 0}},
         {}},
    };
    for (const Case &c : cases) {
        TrackedCell cell = trackedHeader();
        std::vector<int> clicks;
        // The callback writes into a vector declared before the tracker, so it outlives it. Both
        // are new for each case, so no tracking state leaks into the next one.
        ClickTracker tracker(&ClickTracker::listTakesClickOnField, [&clicks](int field) { clicks.push_back(field); });
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const MouseStep &step = c.steps[i];
            switch (step.kind) {
            // Even a press that starts nothing, on the picture or off the fields, answers true:
            // the header keeps it.
            case Mouse::Press: EXPECT_TRUE(tracker.mousePressed(&cell, step.point, kTrackedFrame)) << c.name; break;
            case Mouse::Drag: tracker.mouseDragged(cell, step.point, kTrackedFrame); break;
            case Mouse::Release: (void)tracker.mouseReleased(cell, step.point, kTrackedFrame); break;
            }
            // Checked after every step, not just at the end, so that the highlight going 3, 0, 3
            // on the way out and back in is seen.
            EXPECT_EQ(cell.highlightField(), step.highlightAfter) << c.name << ", step " << i;
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // Tracking must be over after the release, whether or not a click came of it.
        EXPECT_FALSE(tracker.isTracking()) << c.name;
    }
}

TEST(TemplateHeaderClickTrackerTest, TheListRefusesThePictureFieldsAndNoField)
{
    for (int field = 0; field <= 11; ++field) {
        // Field 0 stands for no field; 1, 6 and 11 are the ones the list does not sort by. So 2
        // gives true and 6 gives false.
        const bool expected = field != 0 && field != 1 && field != 6 && field != 11;
        EXPECT_EQ(ClickTracker::listTakesClickOnField(field), expected) << field;
    }
}

TEST(TemplateHeaderClickTrackerTest, WithoutAWillClickAnswerEveryFieldStarts)
{
    TrackedCell cell = trackedHeader();
    int clicked = 0;
    // An empty first callback means there is nobody to ask, so the press on field 1 is tracked,
    // although listTakesClickOnField would refuse it.
    ClickTracker tracker({}, [&clicked](int field) { clicked = field; });
    EXPECT_TRUE(tracker.mousePressed(&cell, kOnPicture, kTrackedFrame));
    EXPECT_EQ(cell.highlightField(), 1);
    // The release returns the clicked field as well as passing it to the callback.
    EXPECT_EQ(tracker.mouseReleased(cell, kOnPicture, kTrackedFrame), 1);
    EXPECT_EQ(clicked, 1);
}

TEST(TemplateHeaderClickTrackerTest, ADelegateWithoutClicksMakesTheHeaderInert)
{
    TrackedCell cell = trackedHeader();
    int asked = 0;
    // The question would be answered with yes, so the missing click callback is what stops the
    // press; asked staying 0 shows that the question is not even put.
    ClickTracker tracker([&asked](int) { ++asked; return true; }, {});
    // The press stays with the header, but nothing is asked or highlighted.
    EXPECT_TRUE(tracker.mousePressed(&cell, kOnPayee, kTrackedFrame));
    EXPECT_FALSE(tracker.isTracking());
    EXPECT_EQ(cell.highlightField(), 0);
    // A release that no tracked press came before answers 0.
    EXPECT_EQ(tracker.mouseReleased(cell, kOnPayee, kTrackedFrame), 0);
    EXPECT_EQ(asked, 0);
}

TEST(TemplateHeaderClickTrackerTest, APressWithoutATemplateHeaderCellIsPassedOn)
{
    ClickTracker tracker(&ClickTracker::listTakesClickOnField, [](int) {});
    // Without a cell there is nothing to highlight, so the press is answered with false and the
    // caller can handle it.
    EXPECT_FALSE(tracker.mousePressed(nullptr, kOnPayee, kTrackedFrame));
    EXPECT_FALSE(tracker.isTracking());
}

} // namespace
