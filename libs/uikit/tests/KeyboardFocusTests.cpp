// Tab leads out of tables: a table walks its cells with Tab up to its last
// cell (Shift+Tab its first) and then hands the keys to the window's next
// control, whether the table itself or a pop-up in a cell has them.

#include "support/QVTMKeyViewLoop.h"
#include "support/QVTMTabLeavesItemViews.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A field, a table of `rows` rows (the last column a pop-up per row when
// asked) and a button, in one window.
struct Window
{
    explicit Window(int rows, bool popUps)
    {
        QVTMTabLeavesItemViews::installApplicationWide();
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        table = new QTableWidget(rows, 2, &window);
        for (int row = 0; row < rows; ++row) {
            table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Account %1").arg(row)));
            if (popUps) {
                auto *types = new QComboBox;
                types->addItems({QStringLiteral("Checking"), QStringLiteral("Savings")});
                table->setCellWidget(row, 1, types);
            } else {
                table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Checking")));
            }
        }
        after = new QPushButton(QStringLiteral("Continue"), &window);
        layout->addWidget(before);
        layout->addWidget(table);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }

    QWidget window;
    QLineEdit *before = nullptr;
    QTableWidget *table = nullptr;
    QPushButton *after = nullptr;
};

} // namespace

TEST(TabLeavesItemViewsTest, TabWalksTheCellsThenLeavesAtTheLastAndShiftTabAtTheFirst)
{
    const struct
    {
        int rows;
        bool popUps;
    } cases[] = {{0, false}, {1, false}, {3, false}, {3, true}, {1, true}};
    for (const auto &each : cases) {
        SCOPED_TRACE(testing::Message() << each.rows << " rows, pop-ups " << each.popUps);
        Window w(each.rows, each.popUps);
        w.before->setFocus();
        int presses = 0;
        do {
            w.press(Qt::Key_Tab);
            ++presses;
        } while (QApplication::focusWidget() != w.after && presses < 20);
        EXPECT_EQ(QApplication::focusWidget(), w.after) << "Tab leads out of the table";
        // Every cell once, then out: the table's own cells, each pop-up one stop.
        const int cells = each.rows * 2;
        EXPECT_LE(presses, std::max(2, cells + 1)) << "no cell twice";
        int back = 0;
        do {
            w.press(Qt::Key_Backtab);
            ++back;
        } while (QApplication::focusWidget() != w.before && back < 20);
        EXPECT_EQ(QApplication::focusWidget(), w.before) << "Shift+Tab leads out the other way";
        EXPECT_LE(back, std::max(2, cells + 1));
    }
}

TEST(KeyViewLoopTest, KeyViewsListTheControlsThatTakeTabInTheirOrder)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *label = new QWidget(&window); // takes no focus
    auto *second = new QPushButton(QStringLiteral("OK"), &window);
    auto *proxied = new QLineEdit(&window);
    proxied->setFocusProxy(first);
    for (QWidget *w : {static_cast<QWidget *>(first), label, static_cast<QWidget *>(second), static_cast<QWidget *>(proxied)})
        layout->addWidget(w);
    QWidget::setTabOrder(second, first);
    EXPECT_EQ(QVTMKeyViewLoop::keyViews(&window), (QList<QWidget *>{second, first}));
    EXPECT_TRUE(QVTMKeyViewLoop::keyViews(nullptr).isEmpty());
}
