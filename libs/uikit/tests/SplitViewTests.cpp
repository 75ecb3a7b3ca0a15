/*
 * Exercises a split view that remembers its pane sizes by name and lets hooks limit how far a
 * divider can be dragged. Storing writes one rectangle text for each pane to the defaults, and
 * loading reads the list back and takes from each rectangle the extent along the split. The
 * fixture supplies the defaults in a temporary folder and builds split views wired to them. Drags
 * are tried both as mouse events on the handle and as direct calls to it.
 */
#include "splitview/MainDocumentSplitView.h"
#include "splitview/MainDocumentSplitViewHandle.h"

#include "defaults/UserDefaults.h"

#include "UiKitTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Members are destroyed in reverse order, so the defaults go before the folder that holds their
// file. The split views are locals of the tests and go before both, which keeps the raw pointer
// they are given valid.
class SplitViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<mirvo::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
    }

    std::unique_ptr<MainDocumentSplitView> makeSplitView(int panes, Qt::Orientation orientation = Qt::Horizontal)
    {
        auto split = std::make_unique<MainDocumentSplitView>(orientation);
        split->setUserDefaults(defaults.get());
        for (int i = 0; i < panes; ++i)
            split->addWidget(new QLabel(QStringLiteral("pane %1").arg(i)));
        // One more than 400 because the divider takes one point: two panes side by side share 400,
        // and stacked panes share 299 of the height of 300.
        split->resize(401, 300);
        split->show();
        return split;
    }

    QTemporaryDir dir;
    std::unique_ptr<mirvo::UserDefaults> defaults;
};

TEST_F(SplitViewTest, StoresFramesAndZeroForCollapsedPanes)
{
    auto split = makeSplitView(2);
    // A size of 0 collapses the second pane, which is stored as an all-zero rectangle and not with
    // its last geometry.
    split->setSizes({400, 0});
    split->storeLayoutWithName(QStringLiteral("Main"));
    const QStringList stored = defaults->stringArrayForKey(QStringLiteral("KRBNSSplitView Layout Main"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(MainDocumentSplitView::rectFromString(stored[0]), QRectF(split->widget(0)->geometry()));
    EXPECT_EQ(stored[1], QStringLiteral("{{0, 0}, {0, 0}}"));

    // Loading gives the collapsed pane no width.
    split->setSizes({200, 200});
    split->loadLayoutWithName(QStringLiteral("Main"));
    EXPECT_EQ(split->sizes().at(1), 0);
    EXPECT_EQ(split->sizes().at(0), 400);
}

TEST_F(SplitViewTest, LoadsSizesAlongItsOrientation)
{
    // Written straight to the defaults to check reading on its own. The widths are both 300, so
    // only the heights can give 120 and 179, which add up to 299.
    defaults->setObject(QStringList{QStringLiteral("{{0, 0}, {300, 120}}"), QStringLiteral("{{0, 121}, {300, 179}}")},
                        MainDocumentSplitView::layoutKey(QStringLiteral("Stack")));
    auto split = makeSplitView(2, Qt::Vertical);
    split->loadLayoutWithName(QStringLiteral("Stack"));
    EXPECT_EQ(split->sizes(), (QList<int>{120, 179}));
}

TEST_F(SplitViewTest, ExtraEntriesAndUnknownNames)
{
    auto three = makeSplitView(3);
    three->setSizes({100, 150, 148});
    three->storeLayoutWithName(QStringLiteral("Wide"));

    auto two = makeSplitView(2);
    two->setSizes({250, 150});
    // Read back and not assumed, since the splitter may adjust the sizes it is given. A name
    // without a stored layout must leave them alone.
    const QList<int> before = two->sizes();
    two->loadLayoutWithName(QStringLiteral("Never Stored"));
    EXPECT_EQ(two->sizes(), before);

    two->loadLayoutWithName(QStringLiteral("Wide"));
    // Only the first two entries apply; the last pane takes what is left.
    EXPECT_EQ(two->sizes(), (QList<int>{100, 300}));
}

TEST(SplitViewRects, ReadsRectangleTexts)
{
    // Reading is lenient: spaces are optional, exponents work (3e1 is 30), and numbers that are
    // missing or can't be read become 0.
    const std::pair<const char *, QRectF> cases[] = {
        {"{{1, 2}, {3, 4}}", {1, 2, 3, 4}},
        {"{{1.5,-2},{3e1,4}}", {1.5, -2, 30, 4}},
        {"{{1, 2}}", {1, 2, 0, 0}},
        {"garbage", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto &[text, rect] : cases)
        EXPECT_EQ(MainDocumentSplitView::rectFromString(QString::fromUtf8(text)), rect) << text;
    const QRectF rect(10, 20.5, 300, 400);
    EXPECT_EQ(MainDocumentSplitView::rectFromString(MainDocumentSplitView::stringFromRect(rect)), rect);
    EXPECT_EQ(MainDocumentSplitView::stringFromRect(rect), QStringLiteral("{{10, 20.5}, {300, 400}}"));
}

TEST_F(SplitViewTest, DragsGoThroughTheHooks)
{
    auto split = makeSplitView(2);
    split->setSizes({200, 200});
    QList<int> seenIndexes;
    // The two hooks together keep the divider between 120 and 260 and pull it to 260 from beyond
    // 240. So 380 ends at 260, 10 ends at 120, and 250 is within the limits but snaps to 260.
    split->setConstrainHook([&](int position, int index) {
        seenIndexes.append(index);
        return std::clamp(position, 120, 260);
    });
    split->setSnapHook([](int position, int) { return position > 240 ? 260 : position; });

    auto *handle = qobject_cast<MainDocumentSplitViewHandle *>(split->handle(1));
    ASSERT_NE(handle, nullptr);
    // One point of line, in a wider grab area.
    EXPECT_EQ(handle->contentsRect().width(), 1);
    EXPECT_GT(handle->width(), 1);

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(0, 50));
    const QPoint target = split->mapToGlobal(QPoint(380, 50));
    // Built by hand so that the event carries the left button as held down, with positions that
    // match the handle's place at this moment.
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(target)), QPointF(target), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(split->sizes().at(0), 260);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(target));

    handle->dragTo(10);
    EXPECT_EQ(split->sizes().at(0), 120);
    handle->dragTo(250);
    handle->endDrag();
    EXPECT_EQ(split->sizes().at(0), 260);
    // The hooks get the index of the divider that moves. A splitter's handle 0 is always hidden,
    // so the first one that can be dragged is 1.
    EXPECT_TRUE(seenIndexes.contains(1));
    EXPECT_FALSE(seenIndexes.contains(0));
}

TEST_F(SplitViewTest, DrawsAThinGreyDivider)
{
    auto split = makeSplitView(2);
    split->setSizes({200, 200});
    const QImage image = split->grab().toImage();
    // The handle is wider than the line it draws, so the offset of its contents is added to hit
    // the line itself.
    const int x = split->handle(1)->geometry().x() + split->handle(1)->contentsRect().x();
    EXPECT_EQ(image.pixelColor(x, 150), MainDocumentSplitView::dividerColor());
    saveScreenshot(split.get(), QStringLiteral("split-view"));
}

} // namespace
