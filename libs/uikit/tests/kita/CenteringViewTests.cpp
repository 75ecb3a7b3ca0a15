#include "views/QVTMCenteringView.h"

#include "../UiKitTestSupport.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CenteringViewGeometry, CentresRoundingDownAndPinsWhatDoesNotFit)
{
    struct Case
    {
        QSizeF bounds;
        QSizeF content;
        QPointF origin;
    };
    const Case cases[] = {
        {{500, 400}, {300, 200}, {100, 100}},
        {{501, 400}, {300, 200}, {100, 100}},
        {{200, 400}, {300, 200}, {0, 100}},
        {{500, 150}, {300, 200}, {100, 0}},
        {{300, 200}, {300, 200}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTMCenteringView::centeredOrigin(c.bounds, c.content), c.origin) << c.bounds.width();
}

// A 500 × 400 visible area holding a centering view with a red content view.
class CenteringViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(500, 400);
        centering = new QVTMCenteringView;
        area.setWidget(centering);
        content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, Qt::red);
        content->setPalette(palette);
        content->resize(300, 200);
        centering->setViewToCenter(content);
        area.show();
    }

    // The bounding box of the red pixels the centering view shows.
    QRect redArea() const
    {
        const QImage image = centering->grab().toImage();
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor color = image.pixelColor(x, y);
                if (color.red() > 200 && color.green() < 60 && color.blue() < 60)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }

    QScrollArea area;
    QVTMCenteringView *centering = nullptr;
    QWidget *content = nullptr;
};

TEST_F(CenteringViewTest, SmallContentSitsInTheMiddle)
{
    ASSERT_EQ(area.viewport()->size(), QSize(500, 400));
    EXPECT_EQ(centering->size(), QSize(500, 400));
    EXPECT_EQ(content->pos(), QPoint(100, 100));
    EXPECT_EQ(content->size(), QSize(300, 200));
    EXPECT_EQ(redArea(), QRect(100, 100, 300, 200));

    // The visible area follows the scroll area.
    area.resize(501, 400);
    EXPECT_EQ(centering->size(), QSize(501, 400));
    EXPECT_EQ(content->pos(), QPoint(100, 100));
}

TEST_F(CenteringViewTest, LargerContentGrowsTheViewSoItScrolls)
{
    content->resize(700, 200);
    EXPECT_EQ(centering->size(), QSize(700, 400));
    EXPECT_EQ(content->pos(), QPoint(0, 100));
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EXPECT_GT(area.horizontalScrollBar()->maximum(), 0);
}

TEST_F(CenteringViewTest, AScaleOfTwoHalvesTheDrawnContent)
{
    EXPECT_EQ(centering->scale(), QSizeF(1, 1));
    centering->setScale(QSizeF(2, 2));
    EXPECT_EQ(centering->scale(), QSizeF(2, 2));
    // 1000 × 800 units: the content's origin is (350, 300) units, drawn at
    // half size from (175, 150).
    EXPECT_EQ(centering->contentOrigin(), QPointF(350, 300));
    EXPECT_EQ(content->size(), QSize(300, 200));
    EXPECT_EQ(redArea(), QRect(175, 150, 150, 100));
    saveScreenshot(&area, QStringLiteral("centering-view-scaled"));

    // Refused scales leave it as it is; back to 1 draws at full size.
    centering->setScale(QSizeF(0, 2));
    EXPECT_EQ(centering->scale(), QSizeF(2, 2));
    centering->setScale(QSizeF(1, 1));
    EXPECT_EQ(redArea(), QRect(100, 100, 300, 200));
}

// A part of the content is found where it is drawn, at every scale: a green
// square painted into the content, and its rectangle mapped out of the
// content, cover the same pixels; mapped back, the corner is where it was.
TEST_F(CenteringViewTest, APartOfTheContentMapsToWhereItIsDrawn)
{
    auto *part = new QWidget(content);
    part->setAutoFillBackground(true);
    QPalette green = part->palette();
    green.setColor(QPalette::Window, Qt::green);
    part->setPalette(green);
    part->setGeometry(40, 60, 80, 40);
    part->show();
    for (const QSizeF scale : {QSizeF(1, 1), QSizeF(2, 2), QSizeF(0.5, 0.5), QSizeF(1.35, 1.35)}) {
        SCOPED_TRACE(testing::Message() << scale.width() << " x " << scale.height());
        centering->setScale(scale);
        const QRectF mapped = centering->mapRectFromContent(QRectF(part->geometry()));
        const QImage image = centering->grab().toImage();
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor color = image.pixelColor(x, y); color.green() > 200 && color.red() < 60)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty());
        // Smoothed edges may take a pixel either way.
        EXPECT_NEAR(mapped.left(), drawn.left(), 1.0);
        EXPECT_NEAR(mapped.top(), drawn.top(), 1.0);
        EXPECT_NEAR(mapped.right(), drawn.right() + 1, 1.0);
        EXPECT_NEAR(mapped.bottom(), drawn.bottom() + 1, 1.0);
        EXPECT_EQ(centering->mapToContent(mapped.topLeft()), QPointF(part->pos()));
    }
}

// Records where the content is pressed.
struct PressRecorder : QObject
{
    std::vector<QPointF> presses;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            presses.push_back(static_cast<QMouseEvent *>(event)->position());
        return false;
    }
};

TEST_F(CenteringViewTest, ScaledContentIsClickedWhereItIsDrawn)
{
    PressRecorder recorder;
    content->installEventFilter(&recorder);
    centering->setScale(QSizeF(2, 2));
    // Drawn at half size from (175, 150): a click 30 right and 20 down of
    // that lands at (60, 40) in the content.
    QTest::mouseClick(centering, Qt::LeftButton, {}, QPoint(205, 170));
    ASSERT_EQ(recorder.presses.size(), 1u);
    EXPECT_EQ(recorder.presses.front(), QPointF(60, 40));
    // Beside the drawn content: nothing, though the content is that large.
    QTest::mouseClick(centering, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(recorder.presses.size(), 1u);

    // Unscaled, the content takes its clicks itself.
    centering->setScale(QSizeF(1, 1));
    EXPECT_FALSE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(recorder.presses.size(), 2u);
}

// Records what reaches one view of the content, in its own coordinates.
class MouseRecorder : public QObject
{
public:
    QStringList events;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QString name = watched->objectName();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const QPointF at = static_cast<QMouseEvent *>(event)->position();
            const char *kind = event->type() == QEvent::MouseButtonPress ? "press"
                : event->type() == QEvent::MouseButtonRelease           ? "release"
                                                                         : "move";
            events.append(QStringLiteral("%1 %2 %3,%4").arg(name, QLatin1String(kind)).arg(at.x()).arg(at.y()));
            return true; // taken, as a chart takes it: it goes no further up
        }
        case QEvent::Enter: events.append(name + QStringLiteral(" enter")); break;
        case QEvent::Leave: events.append(name + QStringLiteral(" leave")); break;
        default: break;
        }
        return false;
    }
};

TEST_F(CenteringViewTest, ScaledContentsInnerViewsTakeHoverPressesAndReleases)
{
    // Two pieces inside the content, as a report page holds its charts.
    auto *left = new QWidget(content);
    left->setObjectName(QStringLiteral("left"));
    left->setGeometry(20, 20, 100, 100);
    auto *inner = new QWidget(left);
    inner->setObjectName(QStringLiteral("inner"));
    inner->setGeometry(50, 50, 40, 40);
    auto *right = new QWidget(content);
    right->setObjectName(QStringLiteral("right"));
    right->setGeometry(180, 20, 100, 100);
    MouseRecorder recorder;
    for (QWidget *view : {left, inner, right}) {
        view->installEventFilter(&recorder);
        view->setMouseTracking(true);
        view->show();
    }
    // At a zoom of 2 the content is drawn at twice its size from (-50, 0);
    // at a zoom of 0.5, as here, at half its size from (175, 150).
    centering->setScale(QSizeF(2, 2));
    ASSERT_TRUE(centering->hasMouseTracking());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    // Over `left` at its (10, 10), then over `inner` at its (20, 20).
    QTest::mouseMove(centering, QPoint(175 + 15, 150 + 15));
    QTest::mouseMove(centering, QPoint(175 + 45, 150 + 45));
    // A press inside `inner` keeps the mouse there until the release, even
    // when the pointer is over `right` by then.
    QTest::mousePress(centering, Qt::LeftButton, {}, QPoint(175 + 45, 150 + 45));
    QTest::mouseRelease(centering, Qt::LeftButton, {}, QPoint(175 + 100, 150 + 30));
    // Then over `right` at its (10, 10): out of both others.
    QTest::mouseMove(centering, QPoint(175 + 95, 150 + 15));
    const QStringList expected = {
        QStringLiteral("left enter"),    QStringLiteral("left move 10,10"),    QStringLiteral("inner enter"),
        QStringLiteral("inner move 20,20"), QStringLiteral("inner press 20,20"), QStringLiteral("inner release 130,-10"),
        QStringLiteral("inner leave"),   QStringLiteral("left leave"),         QStringLiteral("right enter"),
        QStringLiteral("right move 10,10"),
    };
    EXPECT_EQ(recorder.events, expected) << recorder.events.join(u'|').toStdString();
    // The drawn content shows the cursor of the view under the pointer.
    right->setCursor(Qt::PointingHandCursor);
    QTest::mouseMove(centering, QPoint(175 + 96, 150 + 16));
    EXPECT_EQ(centering->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CenteringViewTest, OnlyTheCurrentContentIsFollowed)
{
    auto *replacement = new QWidget(centering);
    replacement->resize(100, 50);
    centering->setViewToCenter(replacement);
    EXPECT_EQ(replacement->pos(), QPoint(200, 175));
    content->resize(900, 900);
    EXPECT_EQ(centering->size(), QSize(500, 400));
    EXPECT_EQ(replacement->pos(), QPoint(200, 175));
    replacement->resize(100, 100);
    EXPECT_EQ(replacement->pos(), QPoint(200, 150));
}

TEST_F(CenteringViewTest, TheBackgroundIsTheVisibleAreasOrWhite)
{
    QPalette palette = area.viewport()->palette();
    palette.setColor(area.viewport()->backgroundRole(), QColor(10, 20, 30));
    area.viewport()->setPalette(palette);
    EXPECT_EQ(centering->backgroundColor(), QColor(10, 20, 30));
    EXPECT_EQ(centering->grab().toImage().pixelColor(5, 5), QColor(10, 20, 30));
    QVTMCenteringView alone;
    EXPECT_EQ(alone.backgroundColor(), QColor(Qt::white));
}

} // namespace
