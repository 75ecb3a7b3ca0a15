/*
 * Checks the pop-up window at two levels. The layout tests feed plain numbers to
 * QVTMPopupWindowLayout and compare what comes back: the window's frame, the automatically chosen
 * side, the placement on a screen, the outline and the opening transform. The remaining tests
 * build real pop-ups, usually beside a shown parent window, and follow them through attaching,
 * dragging, scrolling, painting, animating and closing. Both levels use the same 200 x 100
 * content, so numbers such as 220 x 104 recur. One test switches the static translucency override,
 * which has to be handed back at its end.
 */
#include "popup/QVTMPopupWindow.h"
#include "popup/QVTMWindowTranslucency.h"

#include "UiKitTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// With the margin of 2 on each side this content makes a 204 x 104 window, and the arrow adds 16
// along the axis it points: 220 x 104 beside the point, 204 x 120 above or below it. The expected
// rectangles of the layout tests build on these sums.
const QSizeF kViewSize(200, 100);
const QPointF kPoint(500, 400);

struct FrameCase
{
    int position;
    qreal distance;
    // The frame is in the same coordinates as the point, while viewFrame is measured from the
    // window's own top-left corner. That is why a larger distance changes the first and leaves the
    // second alone.
    QRectF frame;
    QRectF viewFrame;
};

// Centred sides put the middle of the window's edge at the point: on the right, y is 400 - 104 / 2
// = 348. Corner-aligned sides put the arrow's inset there instead: RightTop extends upward, so y
// is 400 - (104 - 18) = 314, and RightBottom extends downward from 400 - 18 = 382. TopLeft follows
// the same rule sideways, with x at 500 - (204 - 18) = 314. The distance only pushes the window
// away from the point, along the arrow.
TEST(PopupWindowLayout, WindowFrameForEveryPosition)
{
    // Defaults: margin 2, arrow 16 high and 20 wide, radius 8; the inset of
    // the corner-aligned positions is 20 / 2 + 8 = 18.
    const FrameCase cases[] = {
        {QVTMPositionRight, 0, {500, 348, 220, 104}, {18, 2, 200, 100}},
        {QVTMPositionRight, 5, {505, 348, 220, 104}, {18, 2, 200, 100}},
        {QVTMPositionLeft, 0, {280, 348, 220, 104}, {2, 2, 200, 100}},
        {QVTMPositionLeft, 5, {275, 348, 220, 104}, {2, 2, 200, 100}},
        {QVTMPositionBottom, 0, {398, 400, 204, 120}, {2, 18, 200, 100}},
        {QVTMPositionBottom, 5, {398, 405, 204, 120}, {2, 18, 200, 100}},
        {QVTMPositionTop, 0, {398, 280, 204, 120}, {2, 2, 200, 100}},
        {QVTMPositionTop, 5, {398, 275, 204, 120}, {2, 2, 200, 100}},
        {QVTMPositionLeftTop, 0, {280, 314, 220, 104}, {2, 2, 200, 100}},
        {QVTMPositionLeftBottom, 0, {280, 382, 220, 104}, {2, 2, 200, 100}},
        {QVTMPositionRightTop, 0, {500, 314, 220, 104}, {18, 2, 200, 100}},
        {QVTMPositionRightBottom, 3, {503, 382, 220, 104}, {18, 2, 200, 100}},
        {QVTMPositionTopLeft, 0, {314, 280, 204, 120}, {2, 2, 200, 100}},
        {QVTMPositionTopRight, 0, {482, 280, 204, 120}, {2, 2, 200, 100}},
        {QVTMPositionBottomLeft, 0, {314, 400, 204, 120}, {2, 18, 200, 100}},
        {QVTMPositionBottomRight, 4, {482, 404, 204, 120}, {2, 18, 200, 100}},
        // Unresolved: the bottom-left corner at the point, no arrow room.
        {QVTMPositionAutomatic, 7, {500, 296, 204, 104}, {2, 2, 200, 100}},
    };
    const QVTMPopupWindowLayout layout;
    for (const FrameCase &c : cases) {
        // A fresh rectangle for each case, so a result left over from the previous row cannot make
        // this one pass.
        QRectF viewFrame;
        EXPECT_EQ(layout.windowFrame(kViewSize, kPoint, c.position, c.distance, &viewFrame), c.frame)
            << "position " << c.position << " distance " << c.distance;
        EXPECT_EQ(viewFrame, c.viewFrame) << "position " << c.position;
    }
}

// The inset is half the arrow's base plus the corner radius, 20 / 2 + 8 = 18. With a square corner
// beside the arrow the radius drops out, and the arrow can begin right at the corner: 20 / 2 = 10.
TEST(PopupWindowLayout, ArrowInsetFollowsTheCornerSetting)
{
    QVTMPopupWindowLayout layout;
    EXPECT_DOUBLE_EQ(layout.arrowInset(), 18.0);
    layout.drawsRoundCornerBesideArrow = false;
    EXPECT_DOUBLE_EQ(layout.arrowInset(), 10.0);
}

struct SideCase
{
    // Printed when a case fails, so it states the rule the row stands for.
    const char *name;
    int preferred;
    QPointF point;
    QRectF screen;
    int expected;
};

// The side is chosen first, by room on the screen, and then the alignment, by the parent's edges.
// To the right a window needs 204 + 16 = 220: from x 780 it ends at exactly 1000 and still fits,
// from 800 it does not. Below it needs 104 + 16 = 120: from y 690 that is 810, past 800, so right,
// left and above are tried in that order, and below is kept when none of them has room.
TEST(PopupWindowLayout, AutomaticSide)
{
    const QRectF screen(0, 0, 1000, 800);
    // The parent covers x 100 to 900 and y 100 to 700. A centred window that would cross one of
    // these edges is aligned to a corner instead: at y 690 beside the point it would reach 690 +
    // 52 = 742, so it extends upward. The screen can still forbid that: when it starts at y 650,
    // the upward window's top at 690 - 86 = 604 is off it, and the window stays centred.
    const QRectF parent(100, 100, 800, 600);
    // The window is 204 x 104 without the arrow; D = 16.
    const SideCase cases[] = {
        {"right when it fits", QVTMPositionRight, {500, 400}, screen, QVTMPositionRight},
        {"left when right does not fit", QVTMPositionRight, {800, 400}, screen, QVTMPositionLeft},
        {"right exactly at the screen edge", QVTMPositionRight, {780, 400}, screen, QVTMPositionRight},
        {"preferred left behaves like right", QVTMPositionLeft, {500, 400}, screen, QVTMPositionRight},
        {"preferred left, no room right", QVTMPositionLeft, {800, 400}, screen, QVTMPositionLeft},
        {"below when it fits", QVTMPositionBottom, {500, 400}, screen, QVTMPositionBottom},
        {"below, no room: right", QVTMPositionBottom, {500, 690}, screen, QVTMPositionRightTop},
        {"below, no room below or right: left", QVTMPositionBottom, {790, 690}, screen, QVTMPositionLeftTop},
        {"below, only room above", QVTMPositionBottom, {500, 690}, QRectF(300, 0, 400, 800), QVTMPositionTop},
        {"below, room nowhere", QVTMPositionBottom, {500, 400}, QRectF(400, 300, 200, 150), QVTMPositionBottom},
        {"any other preference means below", QVTMPositionTopLeft, {500, 400}, screen, QVTMPositionBottom},
        {"centred would hang below the parent: upward", QVTMPositionRight, {500, 690}, screen,
         QVTMPositionRightTop},
        {"no room upward either: centred", QVTMPositionRight, {500, 690}, QRectF(0, 650, 1000, 800),
         QVTMPositionRight},
        {"centred would stick out above the parent: downward", QVTMPositionRight, {500, 120}, screen,
         QVTMPositionRightBottom},
        {"left of the parent's middle: extends right", QVTMPositionBottom, {150, 300}, screen,
         QVTMPositionBottomRight},
        {"near the parent's right edge: extends left", QVTMPositionBottom, {850, 300}, screen,
         QVTMPositionBottomLeft},
    };
    const QVTMPopupWindowLayout layout;
    for (const SideCase &c : cases)
        EXPECT_EQ(layout.bestSide(kViewSize, c.point, 0, c.preferred, c.screen, parent), c.expected) << c.name;
}

// Where the arrow's tip lies for a placement: on the middle of its edge,
// moved by the shift, or at a corner's inset.
QPointF arrowTip(const QVTMPopupWindowLayout &layout, const QVTMPopupWindowPlacement &placed)
{
    // Works the tip out again from the frame alone, so the placement test does not depend on the
    // layout's own arrow drawing. The shift counts only for the four centred sides; at a
    // corner-aligned side the inset alone fixes the tip.
    const QRectF f = placed.frame;
    const qreal a = layout.arrowHeight;
    const qreal i = layout.arrowInset();
    const qreal midX = f.center().x() + placed.arrowShift;
    const qreal midY = f.center().y() + placed.arrowShift;
    switch (placed.position) {
    case QVTMPositionLeft: return {f.right(), midY};
    case QVTMPositionRight: return {f.left(), midY};
    case QVTMPositionBottom: return {midX, f.top()};
    case QVTMPositionTop: return {midX, f.bottom()};
    // The window extends upward from the point here, so the arrow sits near its bottom corner; in
    // the Bottom variants it sits near the top one. The sideways variants mirror this: Left puts
    // the arrow near the right corner, Right near the left.
    case QVTMPositionLeftTop: return {f.right(), f.bottom() - i};
    case QVTMPositionLeftBottom: return {f.right(), f.top() + i};
    case QVTMPositionRightTop: return {f.left(), f.bottom() - i};
    case QVTMPositionRightBottom: return {f.left(), f.top() + i};
    case QVTMPositionTopLeft: return {f.right() - i, f.bottom()};
    case QVTMPositionTopRight: return {f.left() + i, f.bottom()};
    case QVTMPositionBottomLeft: return {f.right() - i, f.top()};
    case QVTMPositionBottomRight: return {f.left() + i, f.top()};
    default: Q_UNUSED(a); return f.bottomLeft();
    }
}

// Every side, at points all over two common screens (with a panel on top),
// for content that fits, content as tall as nearly the whole screen and
// content larger than it: the window lies on the screen; a window that
// fits where it was asked stays there; a window that fits the screen shows
// all of its content; and while the point is off the window, its arrow
// points at it.
TEST(PopupWindowLayout, PlacementKeepsEveryWindowWholeOnItsScreen)
{
    const QRectF screens[] = {QRectF(0, 27, 1280, 773), QRectF(0, 27, 1024, 741)};
    // The 700 high content fits both screens only just, 1100 is taller than either of them and
    // 1500 is wider than either, so both moving and scrolling get exercised.
    const QSizeF contents[] = {QSizeF(200, 100), QSizeF(420, 560), QSizeF(380, 700), QSizeF(460, 1100),
                               QSizeF(1500, 300)};
    const QVTMPopupWindowLayout layout;
    const qreal scrollBar = 14;
    int moved = 0;
    int scrolled = 0;
    for (const QRectF &screen : screens) {
        for (const QSizeF &content : contents) {
            // The fractions include points on the screen's very edge and close to it, where the
            // asked side often has no room, as well as points in the middle, where small content
            // can stay put.
            for (qreal fx : {0.0, 0.02, 0.3, 0.5, 0.8, 0.99}) {
                for (qreal fy : {0.0, 0.03, 0.25, 0.5, 0.9, 1.0}) {
                    const QPointF point(screen.left() + fx * screen.width(), screen.top() + fy * screen.height());
                    // Walks the enum by value, so it relies on the sides being numbered without
                    // gaps between these two. QVTMPositionAutomatic is not meant to come up here,
                    // as it has no arrow to check.
                    for (int position = QVTMPositionLeft; position <= QVTMPositionBottomRight; ++position) {
                        for (const qreal distance : {0.0, 5.0}) {
                            const QVTMPopupWindowPlacement placed
                                = layout.placement(content, point, position, distance, screen, scrollBar);
                            // Spells out the whole combination, because a failure deep in these
                            // loops could not be traced back to its input otherwise.
                            const QString where = QStringLiteral("screen %1x%2, content %3x%4 at (%5, %6), side %7")
                                                      .arg(screen.width()).arg(screen.height())
                                                      .arg(content.width()).arg(content.height())
                                                      .arg(point.x()).arg(point.y()).arg(position);
                            // These two are assertions rather than expectations: once a window
                            // lies off the screen, the checks after them mean nothing for that
                            // case, and going on would repeat the failure for many combinations.
                            ASSERT_TRUE(screen.contains(placed.frame)) << where.toStdString();
                            // The view frame is relative to the window, so it is held against a
                            // rectangle of the window's size placed at the origin, not against the
                            // frame itself.
                            ASSERT_TRUE(QRectF(QPointF(), placed.frame.size()).contains(placed.viewFrame))
                                << where.toStdString();
                            const QRectF asked = layout.windowFrame(content, point, position, distance);
                            // A window that already fits must come back untouched, side included.
                            // The arrow checks below are then skipped, since the table of frames
                            // covers this situation.
                            if (screen.contains(asked)) {
                                EXPECT_EQ(placed.frame, asked) << where.toStdString();
                                EXPECT_EQ(placed.position, position) << where.toStdString();
                                continue;
                            }
                            ++moved;
                            // Arrow and distance are charged to both axes although a side uses
                            // them on only one, so content counts as fitting only if it would fit
                            // on whichever side is finally taken. At distance 5 the extra is 4 +
                            // 16 + 5 = 25: content 700 high needs 725, which is within 741, and
                            // has to be shown whole.
                            const qreal chromeW = 2 * layout.viewMargin + layout.arrowHeight + distance;
                            const qreal chromeH = 2 * layout.viewMargin + layout.arrowHeight + distance;
                            if (content.width() + chromeW <= screen.width() && content.height() + chromeH <= screen.height())
                                EXPECT_EQ(placed.viewFrame.size(), content) << where.toStdString();
                            else
                                ++scrolled;
                            // The arrow reaches the point when the window lies beside it.
                            const QPointF tip = arrowTip(layout, placed);
                            // A window pushed back onto the screen can end up over the point, and
                            // then no arrow can reach it. The tip is therefore checked only when
                            // the arrow's edge is exactly the asked distance from the point, on
                            // the side finally taken and not the one asked for.
                            const bool beside = QVTMPopupWindowLayout::isLeft(placed.position)
                                ? placed.frame.right() + distance == point.x()
                                : QVTMPopupWindowLayout::isRight(placed.position)
                                ? placed.frame.left() - distance == point.x()
                                : QVTMPopupWindowLayout::isAbove(placed.position)
                                ? placed.frame.bottom() + distance == point.y()
                                : placed.frame.top() - distance == point.y();
                            // Treats the values up to QVTMPositionTop as the centred sides, whose
                            // arrow slides along the edge until its base would run into a rounded
                            // corner. For an edge 104 long that limit is 52 - 8 - 10 = 34; a shift
                            // that reaches it may stop short of the point, so the tip is not
                            // checked then. The lower bound of 0 rules out edges too short to
                            // slide along at all.
                            const bool alongReach = placed.position <= QVTMPositionTop
                                ? std::abs(placed.arrowShift) < std::max(
                                      (QVTMPopupWindowLayout::isLeft(placed.position) || QVTMPopupWindowLayout::isRight(placed.position)
                                           ? placed.frame.height() : placed.frame.width()) / 2
                                          - layout.cornerRadius - layout.arrowBaseWidth / 2,
                                      0.0)
                                : true;
                            if (beside && alongReach) {
                                const bool sideways = QVTMPopupWindowLayout::isLeft(placed.position)
                                    || QVTMPopupWindowLayout::isRight(placed.position);
                                // Only the coordinate along the edge is compared; the other one is
                                // already settled by the test for lying beside the point.
                                EXPECT_NEAR(sideways ? tip.y() : tip.x(), sideways ? point.y() : point.x(), 0.01)
                                    << where.toStdString();
                            }
                        }
                    }
                }
            }
        }
    }
    // The table reaches windows that had to move and content that scrolls.
    EXPECT_GT(moved, 0);
    // Without these two counts the test could pass while the loops never got past the early
    // continue.
    EXPECT_GT(scrolled, 0);
}

// Each case overruns the screen by a known amount: 1200 + 220 = 1420 is past 1280, so the window
// flips to the left, and 760 + 5 + 120 = 885 is past 800, so it flips above. The tall window has
// room on its side and only slides along it.
TEST(PopupWindowLayout, AWindowWithoutRoomOnItsSideTakesTheOtherOne)
{
    const QRectF screen(0, 0, 1280, 800);
    const QVTMPopupWindowLayout layout;
    // Right of a point near the right edge: left; below a field near the
    // bottom: above; a tall editor beside the source list's first report
    // row: centred on the row and moved down onto the screen, its arrow
    // still at the row.
    const QVTMPopupWindowPlacement left = layout.placement(kViewSize, {1200, 400}, QVTMPositionRight, 0, screen);
    EXPECT_EQ(left.position, QVTMPositionLeft);
    EXPECT_EQ(left.frame, QRectF(1200 - 220, 400 - 52, 220, 104));
    const QVTMPopupWindowPlacement above = layout.placement(kViewSize, {500, 760}, QVTMPositionBottom, 5, screen);
    EXPECT_EQ(above.position, QVTMPositionTop);
    EXPECT_EQ(above.frame, QRectF(500 - 102, 760 - 5 - 120, 204, 120));
    const QVTMPopupWindowPlacement tall = layout.placement(QSizeF(400, 700), {240, 200}, QVTMPositionRight, 0, screen);
    EXPECT_EQ(tall.position, QVTMPositionRight);
    // Centred on the row, the 704 high window would start at 200 - 352 = -152. It is moved down to
    // 0, and the arrow takes up the same 152 in the other direction to stay at y 200.
    EXPECT_EQ(tall.frame, QRectF(240, 0, 420, 704));
    EXPECT_EQ(tall.arrowShift, 200 - 352);
    EXPECT_EQ(tall.viewFrame, QRectF(18, 2, 400, 700));
    // Taller than the screen: as tall as the screen, the content in part,
    // with room for the scroll bar.
    const QVTMPopupWindowPlacement taller = layout.placement(QSizeF(400, 900), {240, 200}, QVTMPositionRight, 0, screen, 14);
    // The height is cut to the screen's 800, which leaves 800 - 4 = 796 for the view. The view
    // widens by the 14 of the scroll bar to 414, so the bar does not cover the content, and the
    // window becomes 414 + 4 + 16 = 434 wide.
    EXPECT_EQ(taller.frame, QRectF(240, 0, 434, 800));
    EXPECT_EQ(taller.viewFrame, QRectF(18, 2, 414, 796));
}

TEST(PopupWindowLayout, AShiftedArrowStillPointsOutOfItsEdge)
{
    QVTMPopupWindowLayout layout;
    // This is the view of the tall window in the previous test. Its middle is at 2 + 350 = 352,
    // and x 4 lies between the arrow's tip and its base, so a point there is inside the outline
    // only where the arrow is.
    const QRectF view(18, 2, 400, 700);
    const QPainterPath centred = layout.backgroundPath(view, QVTMPositionRight);
    const QPainterPath shifted = layout.backgroundPath(view, QVTMPositionRight, -152);
    // The tip stands out of the left edge at the middle, or 152 above it.
    EXPECT_TRUE(centred.contains(QPointF(4, 352)));
    EXPECT_FALSE(centred.contains(QPointF(4, 200)));
    EXPECT_TRUE(shifted.contains(QPointF(4, 200)));
    EXPECT_FALSE(shifted.contains(QPointF(4, 352)));
}

TEST(PopupWindowLayout, OutlineSitsOnPixelCentresWithTheArrow)
{
    QVTMPopupWindowLayout layout;
    const QRectF viewFrame(18, 2, 200, 100);
    const QPainterPath path = layout.backgroundPath(viewFrame, QVTMPositionRight);
    // Outline rectangle (16, 0, 204, 104) on pixel centres: x 17..219, y 1..103,
    // and the arrow tip 16 further left, centred.
    EXPECT_EQ(path.boundingRect(), QRectF(1, 1, 218, 102));
    // Two pixels from the tip the arrow is still narrow: y 52 is inside it, while y 30 at the same
    // x is outside.
    EXPECT_TRUE(path.contains(QPointF(3, 52)));
    EXPECT_FALSE(path.contains(QPointF(3, 30)));
    EXPECT_TRUE(path.contains(QPointF(100, 50)));
    // Rounded corners: the very corner is outside.
    EXPECT_FALSE(path.contains(QPointF(17.5, 1.5)));

    // Without the arrow the path shrinks to the rectangle at x 17, but the view frame is not
    // changed by this.
    layout.hasArrow = false;
    EXPECT_EQ(layout.backgroundPath(viewFrame, QVTMPositionRight).boundingRect(), QRectF(17, 1, 202, 102));
}

TEST(PopupWindowLayout, SquareCornerBesideTheArrow)
{
    QVTMPopupWindowLayout layout;
    layout.drawsRoundCornerBesideArrow = false;
    const QPainterPath path = layout.backgroundPath(QRectF(2, 18, 200, 100), QVTMPositionBottomRight);
    // The elements are read by index below, so a path shorter than the corner and the arrow has to
    // stop the test here.
    ASSERT_GE(path.elementCount(), 3);
    // Starts exactly at the square top-left corner, and the arrow at once.
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(1, 17));
    // The tip is half the base, 10, along from the corner and 16 above the edge; the base ends at
    // 1 + 20 = 21.
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(11, 1));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(21, 17));
    EXPECT_TRUE(path.contains(QPointF(1.5, 17.5)));

    layout.drawsRoundCornerBesideArrow = true;
    const QPainterPath rounded = layout.backgroundPath(QRectF(2, 18, 200, 100), QVTMPositionBottomRight);
    // With the rounding on, the path starts where the curve ends, one radius along the edge: 1 + 8
    // = 9.
    EXPECT_EQ(QPointF(rounded.elementAt(0)), QPointF(9, 17));
    EXPECT_FALSE(rounded.contains(QPointF(1.5, 17.5)));
}

struct TransformCase
{
    int position;
    QPointF fixedPoint; // a point of the arrow's edge that must not move
};

// For a 220 x 104 window the sides above and below hold the middle of the arrow's edge, x 110,
// even when they are corner-aligned. RightTop and its like hold the corner nearest the arrow
// instead.
TEST(PopupWindowLayout, AnimationKeepsTheArrowEdgeInPlace)
{
    const QSizeF size(220, 104);
    const TransformCase cases[] = {
        {QVTMPositionRight, {0, 52}},       {QVTMPositionLeft, {220, 52}},
        {QVTMPositionBottom, {110, 0}},     {QVTMPositionBottomLeft, {110, 0}},
        {QVTMPositionRightTop, {0, 104}},   {QVTMPositionRightBottom, {0, 0}},
        {QVTMPositionLeftTop, {220, 104}},  {QVTMPositionLeftBottom, {220, 0}},
        {QVTMPositionTop, {110, 104}},      {QVTMPositionTopRight, {110, 104}},
    };
    for (const TransformCase &c : cases) {
        // Scale 1.1 is beyond full size, and the edge has to stay in place there as well, or the
        // window would slide away from its point.
        for (qreal k : {0.1, 0.5, 1.1}) {
            const QPointF mapped = QVTMPopupWindowLayout::transformForScale(c.position, k, size).map(c.fixedPoint);
            EXPECT_NEAR(mapped.x(), c.fixedPoint.x(), 1e-9) << "position " << c.position << " k " << k;
            EXPECT_NEAR(mapped.y(), c.fixedPoint.y(), 1e-9) << "position " << c.position << " k " << k;
        }
    }
    EXPECT_TRUE(QVTMPopupWindowLayout::transformForScale(QVTMPositionRight, 1.0, size).isIdentity());
    // Scaled about the centre: the layer at 0.1 is a tenth as wide.
    const QRectF small = QVTMPopupWindowLayout::transformForScale(QVTMPositionRight, 0.1, size)
                             .mapRect(QRectF(QPointF(0, 0), size));
    EXPECT_NEAR(small.width(), 22, 1e-9);
    EXPECT_NEAR(small.center().y(), 52, 1e-9);
}

std::unique_ptr<QWidget> makeParentWindow()
{
    auto parent = std::make_unique<QWidget>();
    // A fixed place and size give the tests a known origin. The point (300, 200) leaves room for a
    // 220 wide pop-up on its right on an ordinary screen.
    parent->setGeometry(100, 100, 700, 500);
    parent->show();
    return parent;
}

QWidget *makeContent()
{
    // Created without a parent. The pop-up it is handed to takes it in as a child widget, so the
    // tests do not delete it.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("Account name")));
    layout->addWidget(new QLineEdit(QStringLiteral("Checking")));
    content->resize(200, 100);
    return content;
}

class PopupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { parent = makeParentWindow(); }
    // Lives as long as the fixture and so longer than the pop-ups declared inside a test body.
    // That order matters: a parent widget deletes its children, which must not happen to an object
    // on the stack.
    std::unique_ptr<QWidget> parent;
};

TEST_F(PopupWindowTest, AttachesRightOfAPointOfItsParent)
{
    QVTMPopupWindow popup(makeContent(), QPointF(300, 200), parent.get(), QVTMPositionRight);
    const QPoint p = parent->mapToGlobal(QPoint(300, 200));
    // Compared in global coordinates, since a pop-up is a window of its own even though the parent
    // owns it. The 52 is half of its height, 104.
    EXPECT_EQ(popup.geometry(), QRect(p.x(), p.y() - 52, 220, 104));
    EXPECT_EQ(popup.contentView()->geometry(), QRect(18, 2, 200, 100));
    EXPECT_EQ(popup.side(), QVTMPositionRight);
    EXPECT_EQ(popup.parentWidget(), parent.get());
}

TEST_F(PopupWindowTest, FollowsItsParentAndKeepsWhereTheUserDraggedIt)
{
    QVTMPopupWindow popup(makeContent(), QPointF(300, 200), parent.get(), QVTMPositionRight);
    popup.show();
    const QPoint before = popup.pos();

    parent->move(parent->pos() + QPoint(40, 25));
    // Lets the parent's move be delivered before the pop-up's place is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(popup.pos(), before + QPoint(40, 25));

    // The user drags the pop-up by its background.
    const QPoint grip(8, 60);
    QTest::mousePress(&popup, Qt::LeftButton, {}, grip);
    // Built by hand so that the event carries the left button as held together with a matching
    // global position.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(30, 10)), popup.mapToGlobal(QPointF(grip + QPoint(30, 10))),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&popup, &move);
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, grip + QPoint(30, 10));
    const QPoint dragged = before + QPoint(40, 25) + QPoint(30, 10);
    EXPECT_EQ(popup.pos(), dragged);
    // The point is kept in the parent's coordinates: the parent's move leaves it alone, and only
    // the drag adds to it, (300, 200) + (30, 10).
    EXPECT_EQ(popup.point(), QPointF(330, 210));

    // A later layout keeps the dragged place.
    popup.setCornerRadius(5);
    EXPECT_EQ(popup.pos(), dragged);
    popup.setArrowHeight(12);
    // The width follows the arrow, 200 + 4 + 12 = 216, while the top-left corner stays where the
    // drag left it.
    EXPECT_EQ(popup.geometry(), QRect(dragged.x(), dragged.y(), 216, 104));
}

TEST_F(PopupWindowTest, ChoosesItsSideAutomatically)
{
    QVTMPopupWindow popup(makeContent(), QPointF(650, 250), parent.get());
    // 650 + 100 inside the parent is x = 750 globally; 750 + 220 fits the screen?
    const QRect screen = parent->screen()->availableGeometry();
    // The expected side is worked out from the actual screen, so the test holds at different
    // screen sizes. QRect::right() is the last column inside the rectangle, hence the + 1.
    const int expected = parent->mapToGlobal(QPoint(650, 250)).x() + 220 <= screen.right() + 1 ? QVTMPositionRight
                                                                                               : QVTMPositionLeft;
    EXPECT_EQ(popup.side(), expected);
    popup.setPoint(QPointF(100, 250), QVTMPositionAutomatic);
    EXPECT_EQ(popup.side(), QVTMPositionRight);
}

TEST_F(PopupWindowTest, ContentRectangleKeepsPositionTwelveAndLaysOutStably)
{
    QVTMPopupWindow popup(QRectF(0, 0, 120, 60), QPointF(400, 300), nullptr, QVTMPositionAutomatic, 0);
    EXPECT_EQ(popup.side(), QVTMPositionAutomatic);
    // An unresolved side hangs the window's bottom-left corner at the point without arrow room:
    // 120 + 4 by 60 + 4, with its top at 300 - 64 = 236. The arrow's height therefore has no
    // effect on the size below.
    EXPECT_EQ(popup.geometry(), QRect(400, 236, 124, 64));
    // Laying out again does not grow the window.
    popup.setArrowHeight(10);
    popup.setCornerRadius(4);
    EXPECT_EQ(popup.geometry(), QRect(400, 236, 124, 64));
}

// A form taller than the screen: the window stays on the screen, its
// content scrolls, and each field comes into view as Tab reaches it.
TEST_F(PopupWindowTest, ContentTallerThanTheScreenScrollsAndEveryFieldIsReached)
{
    const QRect screen = parent->screen()->availableGeometry();
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    QList<QLineEdit *> fields;
    for (int row = 0; row < 30; ++row) {
        form->addWidget(new QLabel(QStringLiteral("Field %1").arg(row)));
        fields.append(new QLineEdit);
        form->addWidget(fields.last());
    }
    // Tied to the real screen's height, so the content is too tall wherever the test runs.
    content->resize(260, screen.height() + 400);
    QVTMPopupWindow popup(content, QPointF(300, 20), parent.get(), QVTMPositionRight);
    popup.show();
    popup.activateWindow();
    // Focus belongs to the active window, so the focus checks below would fail if they ran before
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    EXPECT_TRUE(screen.contains(popup.geometry())) << popup.geometry().y() << " " << popup.geometry().height();
    EXPECT_TRUE(popup.scrollsContent());
    EXPECT_EQ(content->size(), QSize(260, screen.height() + 400)) << "the content keeps its size";
    fields.first()->setFocus();
    for (QLineEdit *field : fields) {
        // Each round checks the field that the previous round's Tab led to; the first one is
        // focused explicitly before the loop. Line edits take Tab focus in the order they were
        // created, and the labels are passed over.
        ASSERT_EQ(QApplication::focusWidget(), field);
        const QRect shown(field->mapToGlobal(QPoint(0, 0)), field->size());
        EXPECT_TRUE(screen.contains(shown)) << fields.indexOf(field);
        EXPECT_TRUE(popup.geometry().contains(shown)) << fields.indexOf(field);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    saveScreenshot(&popup, QStringLiteral("popup-scrolling"));

    // Content that shrinks to fit shows whole again, without scrolling.
    content->resize(260, 200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup.scrollsContent());
    // Content that is shown whole is a direct child of the pop-up again and fills its view frame
    // exactly.
    EXPECT_EQ(content->parentWidget(), &popup);
    EXPECT_EQ(QRectF(content->geometry()), popup.viewFrame());
    EXPECT_TRUE(screen.contains(popup.geometry()));
}

TEST(PopupWindowSettings, ClampsItsLengths)
{
    QVTMPopupWindow popup(makeContent(), QPointF(300, 200), nullptr, QVTMPositionRight);
    EXPECT_EQ(popup.borderWidth(), 2.0f);
    popup.setBorderWidth(5);
    // The border may not be wider than the view margin, so 5 is cut to 2. Once the margin is 6 the
    // same call is accepted, and lowering the margin later takes the border down with it.
    EXPECT_EQ(popup.borderWidth(), 2.0f);
    popup.setViewMargin(6);
    popup.setBorderWidth(5);
    EXPECT_EQ(popup.borderWidth(), 5.0f);
    popup.setViewMargin(-3);
    EXPECT_EQ(popup.viewMargin(), 0.0f);
    EXPECT_EQ(popup.borderWidth(), 0.0f);
    // With no margin left, only the arrow is added to the content: 200 + 16 by 100.
    EXPECT_EQ(popup.geometry().size(), QSize(216, 100));

    // Radius at most (min(200, 100) + 0 - 20) / 2 = 40.
    popup.setCornerRadius(70);
    EXPECT_EQ(popup.cornerRadius(), 40.0f);
    // Base at most 100 - 40 - 40 = 20.
    popup.setArrowBaseWidth(50);
    EXPECT_EQ(popup.arrowBaseWidth(), 20.0f);
    popup.setCornerRadius(-4);
    EXPECT_EQ(popup.cornerRadius(), 0.0f);

    popup.setHasArrow(0.5f);
    // The switches are floats, but a fraction is dropped and not rounded: 0.5 and 0.9 read back as
    // 0, and 1.7 as 1.
    EXPECT_EQ(popup.hasArrow(), 0.0f);
    popup.setHasArrow(1.7f);
    EXPECT_EQ(popup.hasArrow(), 1.0f);
    popup.setDrawsRoundCornerBesideArrow(0.9f);
    EXPECT_EQ(popup.drawsRoundCornerBesideArrow(), 0.0f);
}

TEST(PopupWindowSettings, TinyViewNeverTurnsTheArrowInsideOut)
{
    auto *view = new QWidget;
    // The upper limits turn negative for such a view: even with the margin on both sides, (4 + 4 -
    // 20) / 2 is -6. They have to stop at zero.
    view->resize(4, 4);
    QVTMPopupWindow popup(view, QPointF(300, 200), nullptr, QVTMPositionRight);
    popup.setCornerRadius(8);
    popup.setArrowBaseWidth(20);
    EXPECT_GE(popup.arrowBaseWidth(), 0.0f);
    EXPECT_GE(popup.cornerRadius(), 0.0f);
}

TEST_F(PopupWindowTest, RendersItsOutlineWithFillAndBorder)
{
    QVTMPopupWindow popup(makeContent(), QPointF(300, 200), parent.get(), QVTMPositionRight);
    popup.setBackgroundColor(QColor(40, 60, 200));
    popup.setBorderColor(QColor(255, 0, 0));
    const QImage image = popup.backgroundImage();
    // The pixel positions below assume one image pixel for each unit of the 220 x 104 window.
    ASSERT_EQ(image.size(), QSize(220, 104));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // outside the rounded corner
    EXPECT_EQ(image.pixelColor(5, 20).alpha(), 0); // beside the arrow
    EXPECT_EQ(image.pixelColor(110, 50), QColor(40, 60, 200));
    EXPECT_EQ(image.pixelColor(110, 2), QColor(255, 0, 0)); // the inner half of the border
    // Compares the colour without its alpha, unlike the fill check above it.
    EXPECT_EQ(image.pixelColor(12, 52).rgb(), QColor(40, 60, 200).rgb()); // inside the arrow
    saveScreenshot(image, QStringLiteral("popup-background"));
}

TEST_F(PopupWindowTest, OpensWithAnAnimationAndRestoresEverything)
{
    auto *content = makeContent();
    QVTMPopupWindow popup(content, QPointF(300, 200), parent.get(), QVTMPositionRight);
    popup.setBackgroundColor(QColor(230, 230, 230));
    const QRect frame = popup.geometry();
    // Set up before the pop-up opens, because the signal can come during popup() itself when
    // nothing is animated.
    QSignalSpy finished(&popup, &QVTMPopupWindow::animationFinished);
    popup.popup();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.isAnimating());
    EXPECT_FALSE(content->isVisible());
    // While it animates, the window is twice its normal size and its content is hidden, so its
    // geometry means nothing to a caller until animationFinished has arrived.
    EXPECT_EQ(popup.geometry().size(), frame.size() * 2);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(popup.isAnimating());
    EXPECT_EQ(popup.geometry(), frame);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(popup.windowBackgroundColor(), QColor(230, 230, 230));
    saveScreenshot(&popup, QStringLiteral("popup-window"));
}

// On a screen without translucency the window is shaped: its mask is
// exactly the opaque pixels it draws (the outline and arrow, without
// smoothing), at every size and side, and it opens whole, at once.
TEST_F(PopupWindowTest, OnAScreenWithoutTranslucencyItIsShapedToItsOutline)
{
    // Has to come before the pop-ups are built, since each is expected to be shaped as soon as it
    // is constructed.
    QVTMWindowTranslucency::setAvailableOverride(false);
    for (const int side : {QVTMPositionRight, QVTMPositionLeft, QVTMPositionBottom, QVTMPositionTop, QVTMPositionRightBottom}) {
        auto *content = makeContent();
        QVTMPopupWindow popup(content, QPointF(300, 200), parent.get(), side);
        // Half-transparent on purpose: a shaped window cannot show alpha 128, so the fill must
        // come out fully opaque.
        popup.setBackgroundColor(QColor(40, 60, 200, 128));
        ASSERT_TRUE(popup.isShaped());
        EXPECT_FALSE(popup.testAttribute(Qt::WA_TranslucentBackground));
        const QImage image = popup.backgroundImage();
        const QRegion mask = popup.mask();
        int mismatches = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = image.pixelColor(x, y).alpha();
                EXPECT_TRUE(alpha == 0 || alpha == 255) << "a half-drawn pixel at " << x << "," << y;
                // Counted over the whole image, so a wrong mask gives one message per side and not
                // one per pixel.
                mismatches += (alpha == 255) != mask.contains(QPoint(x, y));
            }
        EXPECT_EQ(mismatches, 0) << "side " << side;
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "outside the rounded corner";
        EXPECT_EQ(image.pixelColor(110, 50).rgb(), QColor(40, 60, 200).rgb()) << "the fill drawn opaque";
        QSignalSpy finished(&popup, &QVTMPopupWindow::animationFinished);
        const QRect frame = popup.geometry();
        popup.popup();
        EXPECT_FALSE(popup.isAnimating()) << "no scale-in without see-through pixels";
        // The signal is still sent, already within popup(), so callers waiting for it need not
        // know whether there was an animation.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(popup.geometry(), frame);
        EXPECT_TRUE(content->isVisible());
        // A content that grows takes the shape with it.
        content->resize(260, 140);
        QCoreApplication::processEvents();
        // At least the new content plus one margin, 260 + 2 by 140 + 2, whichever edge holds the
        // arrow.
        EXPECT_GE(popup.mask().boundingRect().width(), 262) << "side " << side;
        EXPECT_GE(popup.mask().boundingRect().height(), 142) << "side " << side;
    }
    QVTMWindowTranslucency::setAvailableOverride(true);
    QVTMPopupWindow translucent(makeContent(), QPointF(300, 200), parent.get(), QVTMPositionRight);
    EXPECT_FALSE(translucent.isShaped());
    EXPECT_TRUE(translucent.testAttribute(Qt::WA_TranslucentBackground));
    // An empty mask means the window is not clipped; its transparent pixels make the shape.
    EXPECT_TRUE(translucent.mask().isEmpty());
    // The override was set through a static call and would otherwise stay in force for tests that
    // run later.
    QVTMWindowTranslucency::setAvailableOverride(std::nullopt);
}

TEST_F(PopupWindowTest, HidingInterruptsTheAnimation)
{
    auto *content = makeContent();
    QVTMPopupWindow popup(content, QPointF(300, 200), parent.get(), QVTMPositionRight);
    const QRect frame = popup.geometry();
    QSignalSpy finished(&popup, &QVTMPopupWindow::animationFinished);
    popup.popup();
    popup.hide();
    // Hiding ends the animation on the spot: the signal is counted without running the event loop,
    // and the normal frame is already back.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(popup.isAnimating());
    EXPECT_EQ(popup.geometry(), frame);
}

TEST_F(PopupWindowTest, CloseCommandClosesTheParent)
{
    // Allocated with new and left to its parent widget to delete, so the test has no delete of its
    // own.
    QVTMPopupWindow *popup = new QVTMPopupWindow(makeContent(), QPointF(300, 200), parent.get());
    popup->show();
    popup->performClose();
    EXPECT_FALSE(parent->isVisible());
}

// A document window that validates its own menu items.
class ValidatingWindow : public QWidget
{
    Q_OBJECT

public:
    QList<QAction *> asked;
    // Q_INVOKABLE makes this callable by name, which lets the pop-up reach it without knowing the
    // class. It also records who was asked, so the test can tell a forwarded question from an
    // answer based on the item's own state.
    Q_INVOKABLE bool validateMenuItem(QAction *item)
    {
        asked.append(item);
        return item->text() != QLatin1String("Delete");
    }
};

TEST(PopupMenuValidation, TheParentWindowValidatesThePopupsItems)
{
    ValidatingWindow window;
    auto *child = new QWidget(&window);
    QAction remove(QStringLiteral("Delete"));
    QAction close(QStringLiteral("Close"));
    QAction disabled(QStringLiteral("Print"));
    disabled.setEnabled(false);

    // The point may be given in a child's window: the validation is the window's.
    QVTMPopupWindow popup(new QLineEdit, QPointF(10, 10), child, QVTMPositionBottom);
    EXPECT_FALSE(popup.validateMenuItem(&remove));
    EXPECT_TRUE(popup.validateMenuItem(&close));
    // Both items reached the window, once each and in order, although the pop-up was given only
    // the child.
    EXPECT_EQ(window.asked, (QList<QAction *>{&remove, &close}));

    // Without a parent window, or with one that does not validate: the item's own state.
    QVTMPopupWindow alone(new QLineEdit);
    // The same item that the validating window refuses is allowed here, because its own enabled
    // state decides.
    EXPECT_TRUE(alone.validateMenuItem(&remove));
    EXPECT_FALSE(alone.validateMenuItem(&disabled));
    QWidget plain;
    QVTMPopupWindow plainParent(new QLineEdit, QPointF(10, 10), &plain, QVTMPositionBottom);
    EXPECT_TRUE(plainParent.validateMenuItem(&remove));
    EXPECT_FALSE(plainParent.validateMenuItem(&disabled));
}

} // namespace

#include "PopupWindowTests.moc"
