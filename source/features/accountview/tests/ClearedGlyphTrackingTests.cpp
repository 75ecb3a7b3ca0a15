// Presses on a row's cleared glyph: the active rectangle, the tracker's
// press, drag and release, a table routing its mouse events through both,
// and clicks on the tick box.
#include "RowsTestSupport.h"

#include "QVTClearedGlyphClickTracker.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewCheckboxCell.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

namespace {

using Tracker = QVTClearedGlyphClickTracker;

// Gives each test a freshly built row cell. RegisterTableTest derives from it and hands this same
// cell to its table as the row delegate and as the source of glyph rectangles, so the highlight
// set by the mouse handlers lands on the cell the tests query.
class GlyphTrackingTest : public RowsTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line dereferences the inherited
        // defaults.
        RowsTest::SetUp();
        cell = std::make_unique<QVTTransactionTableViewCell>(*defaults);
    }

    std::unique_ptr<QVTTransactionTableViewCell> cell;
};

TEST_F(GlyphTrackingTest, TheActiveRectangleIsTheDrawnGlyphMovedOneLeft)
{
    QVTLineItem *line = payment("-5", food);
    struct Case {
        QRectF cell;
        QRectF active;
    };
    // The second cell is the first moved by (30, 96), and the expected rectangle moves with it: 49
    // + 30 = 79 and 25 + 96 = 121, with the size unchanged. This catches an active rectangle that
    // ignores the cell's origin.
    const Case cases[] = {
        {QRectF(0, 0, 800, 48), QRectF(49, 25, 78, 19)},
        {QRectF(30, 96, 800, 48), QRectF(79, 121, 78, 19)},
    };
    for (const Case &c : cases) {
        const QRectF active = cell->activeRectForLineItem(*line, c.cell);
        EXPECT_EQ(active, c.active);
        const QRectF drawn = cell->rowPlan(c.cell, *line, false).clearedRect;
        EXPECT_EQ(active, drawn.translated(-1, 0));
        // In the first case the drawn glyph spans x 50 to 128 and the active rectangle 49 to 127,
        // so 127.5 must miss and 49.5 must hit.
        const double y = drawn.center().y();
        // The drawn glyph's rightmost point column is outside, the one left of it inside.
        EXPECT_FALSE(Tracker::contains(active, QPointF(drawn.right() - 0.5, y)));
        EXPECT_TRUE(Tracker::contains(active, QPointF(drawn.left() - 0.5, y)));
    }

    // An investment row puts its glyph in the same place.
    EXPECT_EQ(cell->activeRectForLineItem(*trade("Buy"), QRectF(0, 0, 800, 48)), QRectF(49, 25, 78, 19));
}

TEST_F(GlyphTrackingTest, AClickNeedsALeftPressAndAReleaseOnTheGlyph)
{
    const QRectF active(49, 25, 78, 19);
    const QPointF on(60, 30);
    const QPointF off(300, 30);

    Tracker tracker;
    // The rectangle is passed with the press alone. Later drags and releases give just a point, so
    // they are judged against the rectangle of the press that started the tracking.
    ASSERT_TRUE(tracker.mousePressed(on, Qt::LeftButton, active));
    EXPECT_TRUE(tracker.isHighlighted());
    tracker.mouseDragged(off);
    EXPECT_TRUE(tracker.isTracking());
    EXPECT_FALSE(tracker.isHighlighted()) << "off the glyph";
    tracker.mouseDragged(on);
    EXPECT_TRUE(tracker.isHighlighted()) << "back over it";
    // Leaving the glyph drops the highlight but not the tracking; it is the release that ends the
    // tracking, wherever it happens.
    tracker.mouseDragged(off);
    EXPECT_FALSE(tracker.mouseReleased(off)) << "released outside: nothing";
    EXPECT_FALSE(tracker.isTracking());

    ASSERT_TRUE(tracker.mousePressed(on, Qt::LeftButton, active));
    tracker.mouseDragged(off);
    tracker.mouseDragged(on);
    EXPECT_TRUE(tracker.mouseReleased(on)) << "released over it: the click";
    EXPECT_FALSE(tracker.isHighlighted());
    EXPECT_FALSE(tracker.mouseReleased(on)) << "one click per press";

    // A refused press starts no tracking, so the drag and release that follow have no effect even
    // though they are on the glyph.
    EXPECT_FALSE(tracker.mousePressed(off, Qt::LeftButton, active)) << "beside the glyph";
    tracker.mouseDragged(on);
    EXPECT_FALSE(tracker.isHighlighted());
    EXPECT_FALSE(tracker.mouseReleased(on)) << "dragged onto it: still nothing";
    EXPECT_FALSE(tracker.mousePressed(on, Qt::RightButton, active)) << "another button";
}

// A register table as the controller routes its presses: the glyph first,
// then the table.
class TrackingTableView : public QTableView
{
public:
    explicit TrackingTableView(QVTTransactionTableViewCell *rowCell)
        : cell(rowCell)
    {
    }

    // Not owned; the cell must outlive the view's mouse handling.
    QVTTransactionTableViewCell *cell;
    Tracker tracker;
    // Gains one entry per completed glyph click, holding the view that sent it.
    QList<QTableView *> clicks;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        // The model answers this role in column 1 alone. A press in the tick column or below the
        // last row yields an empty variant, which converts to null and leaves the press to the
        // table.
        QVTLineItem *lineItem = index.data(QVTRegisterItemRoles::LineItemRole).value<QVTLineItem *>();
        // The null test must stay first, as the rectangle is computed from the dereferenced line
        // item.
        if (lineItem && tracker.mousePressed(event->position(), event->button(),
                                             cell->activeRectForLineItem(*lineItem, visualRect(index)))) {
            m_tracked = lineItem;
            cell->setHighlightedLineItem(lineItem);
            // Returning before the base handler is what keeps a glyph press from changing the
            // selection.
            return;
        }
        QTableView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Without a tracked glyph press the move belongs to the table, which also received the
        // press, so the base class sees whole press, move and release sequences.
        if (!tracker.isTracking())
            return QTableView::mouseMoveEvent(event);
        tracker.mouseDragged(event->position());
        // The highlight follows the pointer: null while it is off the glyph, the pressed line item
        // again once it is back.
        cell->setHighlightedLineItem(tracker.isHighlighted() ? m_tracked : nullptr);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!tracker.isTracking())
            return QTableView::mouseReleaseEvent(event);
        // The pressed look is removed whether or not the release counts as a click.
        cell->setHighlightedLineItem(nullptr);
        if (tracker.mouseReleased(event->position()))
            clicks.append(this);
    }

private:
    // The line item of the last accepted glyph press. It is not reset on release, but is read only
    // while the tracker is tracking.
    QVTLineItem *m_tracked = nullptr;
};

class RowsModel : public QAbstractTableModel
{
public:
    // The parameter hides the member of the same name and has been moved from by the time ticks is
    // sized, hence the explicit this.
    explicit RowsModel(QList<QVTLineItem *> lineItems)
        : lineItems(std::move(lineItems))
        , ticks(this->lineItems.size(), false)
    {
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(lineItems.size()); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }
    // No cell is editable, so the view never opens an editor; ticks change through setData under
    // the ticked role.
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == QVTRegisterItemRoles::LineItemRole && index.column() == 1)
            return QVariant::fromValue(lineItems.at(index.row()));
        if (role == QVTRegisterItemRoles::TickedRole)
            return bool(ticks.at(index.row()));
        return QVariant();
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != QVTRegisterItemRoles::TickedRole)
            return false;
        ticks[index.row()] = value.toBool();
        return true;
    }

    // Must stay declared before ticks: members are initialised in declaration order, and ticks
    // takes its length from this list.
    QList<QVTLineItem *> lineItems;
    QList<bool> ticks;
};

class RegisterTableTest : public GlyphTrackingTest
{
protected:
    void SetUp() override
    {
        GlyphTrackingTest::SetUp();
        model = std::make_unique<RowsModel>(QList<QVTLineItem *>{payment("-5", food), payment("-7", food)});
        view = std::make_unique<TrackingTableView>(cell.get());
        view->setModel(model.get());
        // The view does not take ownership of its delegates or model; the fixture keeps them
        // alive.
        view->setItemDelegateForColumn(0, &tick);
        view->setItemDelegateForColumn(1, cell.get());
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(48);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setColumnWidth(0, 30);
        view->setColumnWidth(1, 800);
        view->resize(900, 200);
        view->show();
    }

    // Uses the same cell and visual rectangle as the press handler, so the point stays on the
    // glyph if the layout changes.
    QPointF glyphOf(int row) const
    {
        const QModelIndex index = model->index(row, 1);
        return cell->activeRectForLineItem(*model->lineItems.at(row), view->visualRect(index)).center();
    }

    // Events go to the viewport, whose coordinates visualRect uses and from which the scroll area
    // forwards them to the view's handlers.
    void press(const QPointF &p) { QTest::mousePress(view->viewport(), Qt::LeftButton, {}, p.toPoint()); }
    void drag(const QPointF &p) { QTest::mouseMove(view->viewport(), p.toPoint()); }
    void release(const QPointF &p) { QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, p.toPoint()); }

    // Members are destroyed in reverse order, so the view goes before the model and this delegate
    // that it points to. The inherited cell goes after all three.
    QVTTransactionTableViewCheckboxCell tick;
    std::unique_ptr<RowsModel> model;
    std::unique_ptr<TrackingTableView> view;
};

TEST_F(RegisterTableTest, AClickOnTheGlyphIsOneActionAndSelectsNothing)
{
    const QPointF glyph = glyphOf(1);
    press(glyph);
    EXPECT_EQ(cell->highlightedLineItem(), model->lineItems.at(1)) << "drawn pressed";
    release(glyph);
    ASSERT_EQ(view->clicks.size(), 1);
    EXPECT_EQ(view->clicks.first(), view.get()) << "sent with the table view";
    EXPECT_EQ(cell->highlightedLineItem(), nullptr);
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());

    // Elsewhere in the row the press is the table's.
    const QPointF payee = QPointF(view->visualRect(model->index(1, 1)).topLeft()) + QPointF(300, 10);
    press(payee);
    release(payee);
    EXPECT_EQ(view->clicks.size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
}

TEST_F(RegisterTableTest, ADragOffTheGlyphLosesTheClick)
{
    const QPointF glyph = glyphOf(0);
    const QPointF away = glyph + QPointF(300, 0);
    press(glyph);
    drag(away);
    EXPECT_EQ(cell->highlightedLineItem(), nullptr);
    drag(glyph);
    EXPECT_EQ(cell->highlightedLineItem(), model->lineItems.at(0));
    drag(away);
    release(away);
    EXPECT_TRUE(view->clicks.isEmpty());
    EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());

    // A press beside the glyph dragged onto it is the table's.
    press(glyph - QPointF(60, 0));
    drag(glyph);
    release(glyph);
    EXPECT_TRUE(view->clicks.isEmpty());
    EXPECT_EQ(cell->highlightedLineItem(), nullptr);
}

TEST_F(RegisterTableTest, AClickOnTheTickBoxFlipsTheTick)
{
    // Column 0 supplies no line item, so these presses pass through the glyph check to the table
    // and its tick delegate.
    const QRect tickCell = view->visualRect(model->index(1, 0));
    const QPointF box = QVTTransactionTableViewCheckboxCell::boxRect(tickCell).center();
    press(box);
    release(box);
    // Row 1 is clicked, so comparing the whole list also shows that row 0 keeps its value.
    EXPECT_EQ(model->ticks, (QList<bool>{false, true}));
    press(box);
    release(box);
    EXPECT_EQ(model->ticks, (QList<bool>{false, false}));

    // Beside the box, in the same cell: no change.
    const QPointF corner = QPointF(tickCell.topLeft()) + QPointF(2, 2);
    press(corner);
    release(corner);
    EXPECT_EQ(model->ticks, (QList<bool>{false, false}));
}

} // namespace
