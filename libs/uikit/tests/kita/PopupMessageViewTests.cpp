/*
 * Checks the message balloon, its small arrow variant and the outlined shadow panel through their
 * default values, their static geometry functions and the pixels they paint. The geometry
 * functions count y upwards from the bottom while rendered images count it downwards, so expected
 * positions are converted by the view's height. The last two tests run the pop and fade animations
 * on real timers and spin the event loop until the views reach their end state.
 */
#include "support/QVTMFlippedGeometry.h"
#include "views/QVTOutlinedShadowView.h"
#include "views/QVTPopupMessageView.h"

#include "../UiKitTestSupport.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Leaving out DrawWindowBackground keeps every pixel the view doesn't paint transparent, so a test
// can read alpha 0 as nothing drawn here.
QImage renderedAlone(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill the alpha checks would read
    // garbage.
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(PopupMessageView, StartsWithTheImportBalloonsLook)
{
    QVTPopupMessageView balloon;
    EXPECT_EQ(balloon.message(),
              QStringLiteral("No Matching Transaction\nThis transaction should be checked-off for import"));
    EXPECT_EQ(balloon.messageAttributes().font.pixelSize(), 16);
    EXPECT_EQ(balloon.messageAttributes().color, QColor(Qt::white));
    EXPECT_EQ(balloon.endGradientColor(), QColor::fromRgbF(1.0f, 0.5f, 0.0f));
    EXPECT_NEAR(balloon.startGradientColor().redF(), 0.9, 1e-3);
    EXPECT_NEAR(balloon.startGradientColor().greenF(), 0.4, 1e-3);
    EXPECT_NEAR(balloon.startGradientColor().blueF(), 0.0, 1e-3);
    EXPECT_DOUBLE_EQ(balloon.fadeAwayTime(), 2.5);
    EXPECT_DOUBLE_EQ(QVTSmallArrowView().fadeAwayTime(), 0.8);
}

TEST(PopupMessageView, TheBalloonIsCentredThenTwoLower)
{
    // Y-up: an empty message gives an 8 × 4 balloon.
    const QRectF empty = QVTPopupMessageView::balloonRect(QSizeF(100, 50), QSizeF(0, 0));
    // The empty text leaves only the padding of 8 and 4: x is (100 - 8) / 2 = 46, and y is (50 -
    // 4) / 2 - 2 = 21.
    EXPECT_EQ(empty, QRectF(46, 21, 8, 4));
    // On screen its middle is 2 below the view's.
    EXPECT_EQ(qvtmFlippedRect(empty, 50).center(), QPointF(50, 27));
    // The text area is larger than the balloon it is given: 60 + 16 = 76 wide and 24 + 4 = 28
    // high, its origin 7 less in x and 6 less in y.
    EXPECT_EQ(QVTPopupMessageView::messageRect(QRectF(10, 20, 60, 24)), QRectF(3, 14, 76, 28));
    // Too small a view: the balloon reaches past it.
    const QRectF wide = QVTPopupMessageView::balloonRect(QSizeF(40, 20), QSizeF(100, 20));
    // The size is not clamped to the view: 100 + 8 = 108 wide puts x at (40 - 108) / 2 = -34, and
    // y is (20 - 24) / 2 - 2 = -4.
    EXPECT_EQ(wide, QRectF(-34, -4, 108, 24));
}

TEST(PopupMessageView, AnEmptyMessageDrawsASmallBalloonBelowTheMiddle)
{
    QVTPopupMessageView balloon;
    // Without text the balloon's size doesn't depend on font metrics, so fixed pixel positions can
    // be checked.
    balloon.setMessage(QString());
    balloon.resize(100, 50);
    const QImage image = renderedAlone(balloon);
    // Inside the 8 × 4 balloon (46, 25)–(54, 29): orange.
    const QColor inside = image.pixelColor(50, 27);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.blue(), 80);
    // One point straight above the balloon and one to its left on the same row show that the
    // drawing is bounded both ways.
    EXPECT_EQ(image.pixelColor(50, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(10, 27).alpha(), 0);

    balloon.setMessage(QStringLiteral("No Matching Transaction"));
    balloon.resize(300, 80);
    saveScreenshot(renderedAlone(balloon), QStringLiteral("popup-message-view"));
}

TEST(SmallArrowView, ShaftAndHeadInAFortyByTwentyView)
{
    // The shaft fills the left half at a quarter of the height, 5 of 20, centred. The head starts
    // and ends at the shaft's two right corners, so the outlines join without a gap.
    EXPECT_EQ(QVTSmallArrowView::arrowShaftRect(QSizeF(40, 20)), QRectF(QPointF(0, 7.5), QPointF(20, 12.5)));
    EXPECT_EQ(QVTSmallArrowView::arrowHeadPolygon(QSizeF(40, 20)),
              QPolygonF({QPointF(20, 12.5), QPointF(20, 19), QPointF(40, 10), QPointF(20, 1), QPointF(20, 7.5)}));

    QVTSmallArrowView arrow;
    arrow.resize(40, 20);
    const QImage image = renderedAlone(arrow);
    EXPECT_GT(image.pixelColor(10, 10).alpha(), 200); // the shaft
    EXPECT_GT(image.pixelColor(30, 10).alpha(), 200); // the head
    EXPECT_EQ(image.pixelColor(10, 1).alpha(), 0);    // above the shaft
}

TEST(OutlinedShadowView, ThePanelIsInsetAndRaised)
{
    // Centred, the 160 × 80 panel would start at y 10; the extra 5 raises it. Flipped in a height
    // of 100, its top lands at 100 - 95 = 5.
    EXPECT_EQ(QVTOutlinedShadowView::shadowRect(QSizeF(200, 100)), QRectF(20, 15, 160, 80));
    QVTOutlinedShadowView view;
    view.resize(200, 100);
    const QImage image = view.grab().toImage();
    // On screen the panel spans y 5 to 85; its shadow falls below it.
    EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::white));
    // Row 88 lies 3 below the panel's edge, so darkening here can only come from the shadow.
    EXPECT_LT(image.pixelColor(100, 88).lightness(), 255);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    saveScreenshot(&view, QStringLiteral("outlined-shadow-view"));
}

TEST(PopupMessageView, PopsFromFiveTallerAtEachEdge)
{
    QWidget parent;
    parent.resize(300, 200);
    auto *balloon = new QVTPopupMessageView(&parent);
    balloon->setGeometry(20, 50, 200, 40);
    parent.show();
    balloon->doPopAnimation();
    // The taller start is applied before doPopAnimation() returns: 50 - 5 = 45 for the top and 40
    // + 2 × 5 = 50 for the height, with x and width unchanged.
    EXPECT_EQ(balloon->geometry(), QRect(20, 45, 200, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return balloon->geometry() == QRect(20, 50, 200, 40); }, 2000));
}

TEST(PopupMessageView, FadesAndRemovesItselfOnItsOwnTimers)
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    // The arrow fades at 0.8 s, a balloon told 3.5 s never fades before it
    // goes at 3 s, and one whose parent is deleted first goes with it.
    QPointer<QVTPopupMessageView> arrow = new QVTSmallArrowView(&host);
    QPointer<QVTPopupMessageView> slow = new QVTPopupMessageView(&host);
    slow->setFadeAwayTime(3.5);
    auto *parent = new QWidget(&host);
    QPointer<QVTPopupMessageView> orphan = new QVTPopupMessageView(parent);
    for (QVTPopupMessageView *view : {arrow.data(), slow.data(), orphan.data()}) {
        view->doPopAnimation();
        view->beginFadeAway();
    }
    // The orphan goes while its pop and fade are still pending; the wait below then runs past the
    // times they were due.
    delete parent;
    EXPECT_TRUE(orphan.isNull());

    bool arrowFaded = false;
    bool slowFaded = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Fading can only be seen between 0.8 s and the removal, so it is latched while
            // polling. The pointer is tested first because the view deletes itself during the wait
            // and QPointer then turns null.
            arrowFaded |= arrow && arrow->isFading();
            slowFaded |= slow && slow->isFading();
            return arrow.isNull() && slow.isNull();
        },
        QVTPopupMessageView::removalDelayMilliseconds + 1500));
    EXPECT_TRUE(arrowFaded);
    EXPECT_FALSE(slowFaded);
    // The views must be deleted, not just hidden, or they would still be found as children.
    EXPECT_TRUE(host.findChildren<QVTPopupMessageView *>().isEmpty());
}

} // namespace
