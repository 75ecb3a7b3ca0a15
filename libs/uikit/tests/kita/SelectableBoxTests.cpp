/*
 * Checks that selectable boxes in one window act as a single choice and announce their changes.
 * The fixture observes the selection notification and records the sender with its state, so the
 * tests can compare the order of events as well as the outcome.
 */
#include "views/QVTMSelectableBox.h"

#include "notifications/NotificationCenter.h"

#include "../UiKitTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct SelectionNotice
{
    const void *box;
    bool selected;
    // Lets whole vectors be compared, which checks count and order together.
    bool operator==(const SelectionNotice &other) const = default;
};

class SelectableBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(320, 140);
        left = new QVTMSelectableBox(&window);
        left->setGeometry(10, 10, 140, 120);
        right = new QVTMSelectableBox(&window);
        right->setGeometry(170, 10, 140, 120);
        // The null object stands for no particular sender, so one observer hears both boxes.
        token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QVTMSelectableBoxDidChangeSelection, nullptr, [this](const mirvo::Notification &notice) {
                const auto *box = static_cast<const QVTMSelectableBox *>(notice.object);
                // The state is read during the callback, so {left, false} shows that the box had
                // already changed when its notice was posted.
                notices.push_back({notice.object, box->isSelected()});
            });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    // Both boxes are children of the window, which deletes them.
    QVTMSelectableBox *left = nullptr;
    QVTMSelectableBox *right = nullptr;
    mirvo::ObserverToken token;
    std::vector<SelectionNotice> notices;
};

TEST_F(SelectableBoxTest, ClickingASecondBoxDeselectsTheFirstBeforeSelectingIt)
{
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(notices, std::vector<SelectionNotice>({{left, true}}));
    notices.clear();
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(notices, std::vector<SelectionNotice>({{left, false}, {right, true}}));
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(right->isSelected());
    saveScreenshot(&window, QStringLiteral("selectable-boxes"));
}

TEST_F(SelectableBoxTest, SettingTheCurrentStatePostsNothing)
{
    // A new box is unselected, so this changes nothing; of the two calls with true below only the
    // first is a change.
    left->setIsSelected(false);
    EXPECT_TRUE(notices.empty());
    left->setIsSelected(true);
    left->setIsSelected(true);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(SelectableBoxTest, ASelectedBoxIsTinted)
{
    // The middle of the 140 × 120 box, read twice so that only the selection differs.
    const QColor plain = left->grab().toImage().pixelColor(70, 60);
    left->setIsSelected(true);
    const QColor tinted = left->grab().toImage().pixelColor(70, 60);
    EXPECT_NE(tinted, plain);
    EXPECT_GT(tinted.blue(), tinted.red());
}

} // namespace
