// Clicks on the register's header view, through real mouse events on a
// table's header.
#include "QVTTransactionTableHeaderView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Column 0 is the tick column, column 1 the register's rows.
class HeaderViewTest : public ::testing::Test
{
protected:
    // The header is installed before the column widths are set, because the widths belong to the
    // header's sections and would not carry over to a new one. Column 1 then starts at x = 30 and
    // ends at 830, the numbers the tests rely on. The helper is built without user defaults, so no
    // stored setting shifts the fields.
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QString(), QStringLiteral("Transactions")});
        table.setModel(&model);
        header = new QVTTransactionTableHeaderView(&table);
        table.setHorizontalHeader(header);
        // QHeaderView reports sectionPressed only for clickable sections, and a header created by
        // hand starts without them.
        header->setSectionsClickable(true);
        table.setColumnWidth(0, 30);
        table.setColumnWidth(1, 800);
        table.resize(860, 200);
        table.show();
        helper = std::make_shared<QVTTransactionEditorLayoutHelper>(QVTTransactionEditorLayoutHelper::withoutUserDefaults());
        helper->setShowRunningBalance(true);
        header->headerCell().setLayoutHelper(helper);
    }

    // Where a field stands once the header is drawn at its width.
    QPointF centreOf(int field) const
    {
        // Field frames come from the helper's editor width, so it is set first. This changes the
        // shared helper, which matters to any test that wants to see the header keep the width up
        // to date by itself.
        helper->setEditorWidth(header->headerCellFrame().width());
        return header->headerCell().frameForField(field, header->headerCellFrame()).center();
    }

    // QTest keeps the left button held between the press and the release.
    void press(const QPointF &p) { QTest::mousePress(header->viewport(), Qt::LeftButton, {}, p.toPoint()); }
    void drag(const QPointF &p) { QTest::mouseMove(header->viewport(), p.toPoint()); }
    void release(const QPointF &p) { QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, p.toPoint()); }

    // No rows are needed, only the two columns for the header. Being declared before the table,
    // the model is destroyed after it.
    QStandardItemModel model{0, 2};
    QTableView table;
    // Owned by the table, which is its parent; the fixture must not delete it.
    QVTTransactionTableHeaderView *header = nullptr;
    std::shared_ptr<QVTTransactionEditorLayoutHelper> helper;
};

TEST_F(HeaderViewTest, TwoRowsSharingAPoint)
{
    // Two rows of 17 points overlap by one, giving 33 instead of 34. The cell's frame begins where
    // the 30 points of column 0 end.
    EXPECT_EQ(header->sizeHint().height(), 2 * 17 - 1);
    EXPECT_EQ(header->height(), 33);
    EXPECT_EQ(header->headerCellFrame(), QRectF(30, 0, 800, 33));
}

// The signal is sent on release, not on press. Between the two the field is highlighted, and 0
// stands for no highlighted field.
TEST_F(HeaderViewTest, APressAndReleaseOnDepositIsOneClick)
{
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    const QPointF deposit = centreOf(10);
    press(deposit);
    EXPECT_EQ(header->headerCell().highlightField(), 10) << "pressed look while held";
    release(deposit);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().first().toInt(), 10);
    EXPECT_EQ(header->headerCell().highlightField(), 0);
}

// Leaving the pressed field only suspends the click: the highlight goes, but the header remembers
// the field. Returning to it before the release brings back both. The first gesture leaves the spy
// at zero, so the single click counted at the end comes from the second.
TEST_F(HeaderViewTest, MemoDraggedOffSendsNothingAndBackOverItSendsTheClick)
{
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    const QPointF memo = centreOf(17);
    const QPointF elsewhere = centreOf(5);

    press(memo);
    drag(elsewhere);
    EXPECT_EQ(header->headerCell().highlightField(), 0);
    release(elsewhere);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(header->headerCell().highlightField(), 0) << "no highlight left";

    press(memo);
    drag(elsewhere);
    drag(memo);
    EXPECT_EQ(header->headerCell().highlightField(), 17);
    release(memo);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().first().toInt(), 17);
}

// These fields take no clicks, yet the header cell keeps their presses to itself: neither its own
// signal nor the base class's is sent. The counts are checked after the loop, so they cover all
// three fields. The press at x = 10 falls into column 0 and does reach the base class.
TEST_F(HeaderViewTest, PressesThatClickNothingStayWithTheHeaderCell)
{
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    QSignalSpy basePresses(header, &QHeaderView::sectionPressed);
    for (int field : {1, 14, 22}) {
        SCOPED_TRACE(field);
        const QPointF p = centreOf(field);
        press(p);
        EXPECT_EQ(header->headerCell().highlightField(), 0);
        release(p);
    }
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_EQ(basePresses.size(), 0) << "not passed on to the plain header";

    // The tick column's section is a plain one.
    press(QPointF(10, 10));
    release(QPointF(10, 10));
    EXPECT_EQ(basePresses.size(), 1);
    EXPECT_EQ(clicks.size(), 0);
}

TEST_F(HeaderViewTest, TheTablesAnswerDecidesWhichFieldsTakeClicks)
{
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    QList<int> asked;
    // The callback records each question, so the list also shows how often it is asked: two
    // presses and two releases leave just 9 and 10, once per press. Field 9 is refused, which
    // leaves it without highlight and without a click.
    header->willClickField = [&asked](int field) {
        asked.append(field);
        return field != 9;
    };
    press(centreOf(9));
    EXPECT_EQ(header->headerCell().highlightField(), 0);
    release(centreOf(9));
    press(centreOf(10));
    release(centreOf(10));
    EXPECT_EQ(asked, (QList<int>{9, 10}));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().first().toInt(), 10);
}

// The point is worked out by hand instead of with centreOf, which would set the helper's width
// itself and hide a stale one. The wider section ends at 30 + 1000 = 1030, so 50 points in from
// there is x = 980, beyond the old right edge at 830.
TEST_F(HeaderViewTest, HitTestsFollowTheSectionsWidthBeforeAnyPaint)
{
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    table.setColumnWidth(1, 1000);
    // The balance column is anchored to the right edge of the wider section.
    const QPointF balance(30 + 1000 - 50, 8);
    press(balance);
    release(balance);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().first().toInt(), 11);
}

// Qt delivers the second press of a double click as an event of its own kind. A header that
// handled only ordinary presses would count one click here instead of two.
TEST_F(HeaderViewTest, ADoubleClickIsTwoClicks)
{
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    const QPointF date = centreOf(2);
    // What a double click delivers: a click, then a double-click press and its release.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, date.toPoint());
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, date.toPoint());
    release(date);
    EXPECT_EQ(clicks.size(), 2);
}

TEST_F(HeaderViewTest, WithoutALayoutTheColumnTitleStandsInBothRows)
{
    header->headerCell().setLayoutHelper(nullptr);
    header->headerCell().setTitle(QStringLiteral("Transactions"));
    const QList<QVTTransactionTableHeaderSegment> plan = header->headerCell().drawPlan(header->headerCellFrame());
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(plan.at(0).title, QStringLiteral("Transactions"));
    EXPECT_EQ(plan.at(1).title, QStringLiteral("Transactions"));
    // The second row starts at 17 - 1 = 16, as the rows share a point without a layout too.
    EXPECT_EQ(plan.at(1).rect.y(), 16);

    // Painting it and pressing on it are harmless.
    QSignalSpy clicks(header, &QVTTransactionTableHeaderView::fieldClicked);
    EXPECT_FALSE(table.grab().isNull());
    press(QPointF(400, 8));
    release(QPointF(400, 8));
    EXPECT_EQ(clicks.size(), 0);
}

} // namespace

namespace {

TEST_F(HeaderViewTest, ACaptionTooWideForItsColumnShowsWholeInATooltip)
{
    // A large font cuts "Withdrawal" over its column; a small one leaves it whole.
    QFont large = header->font();
    large.setPixelSize(40);
    header->setFont(large);
    const QPointF debit = centreOf(9);
    // cutTitleAt gives the full caption when it doesn't fit and an empty string when it does or
    // when there is no caption, so its result can serve directly as the tool tip's text.
    EXPECT_EQ(header->cutTitleAt(debit.toPoint()), QStringLiteral("Withdrawal"));
    // Built by hand, as a real tool tip event would come only after the mouse had rested there. It
    // carries the position twice, in the viewport and on the screen.
    QHelpEvent help(QEvent::ToolTip, debit.toPoint(), header->viewport()->mapToGlobal(debit.toPoint()));
    QApplication::sendEvent(header->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Withdrawal"));
    // The tool tip is shared by the whole application, so it is taken down before it can reach
    // into a later check.
    QToolTip::hideText();
    // Drawn shortened with an ellipsis, not clipped at the field's edge.
    const auto shownAt = [&](const QPointF &point) {
        for (const QVTTransactionTableHeaderSegment &segment : header->headerCell().drawPlan(header->headerCellFrame()))
            if (segment.rect.contains(point) && !segment.title.isEmpty())
                return header->shownTitle(segment);
        return QString();
    };
    const QString cut = shownAt(debit);
    // With the ellipsis chopped off, what is left must be the beginning of the caption, however
    // many letters fit: "With…" passes because "With" starts "Withdrawal".
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)) && QStringLiteral("Withdrawal").startsWith(cut.chopped(1))) << cut.toStdString();

    QFont small = header->font();
    small.setPixelSize(8);
    header->setFont(small);
    EXPECT_EQ(header->cutTitleAt(centreOf(9).toPoint()), QString()) << "whole: no tool tip";
    EXPECT_EQ(shownAt(centreOf(9)), QStringLiteral("Withdrawal"));
    EXPECT_EQ(header->cutTitleAt(QPoint(5, 5)), QString()) << "the tick column has no caption";
}

} // namespace
