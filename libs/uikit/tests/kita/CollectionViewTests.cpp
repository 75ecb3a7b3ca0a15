/*
 * Drives a collection view with synthetic mouse, key and drag events and checks its selection, its
 * drags in both directions and its lookups. The fixture puts three items in a window and connects
 * a delegate that answers from preset fields and records the calls, so a test sets the answers
 * first, sends events, then reads both the view and the records. Drag events are sent straight to
 * the view, so no system drag is needed for the receiving side. Tests that depend on painting or
 * focus wait for the window first.
 */
#include "collection/QVTMCollectionView.h"
#include "collection/QVTMCollectionViewSelectableItemView.h"

#include "../UiKitTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers as configured and records what it was asked.
struct RecordingCollectionDelegate : QVTMCollectionViewDelegate
{
    // An empty optional means the delegate gives no answer, which the view must treat apart from
    // an explicit yes or no. This is how the fields start in each test.
    std::optional<bool> canDrag;
    std::optional<bool> write;
    std::optional<Qt::DropActions> validate;
    std::optional<bool> accept;

    QVariantList doubleClickedItems;
    std::vector<QVTMIndexSet> writtenIndexes;
    int imageRequests = 0;
    std::vector<qint64> proposedIndexes;
    std::vector<qint64> acceptedIndexes;

    void qvtmCollecionViewDidRecieveDoubleClick(QVTMCollectionView *, QMouseEvent *, const QVariant &item) override
    {
        doubleClickedItems.append(item);
    }
    std::optional<bool> qvtmCollectionViewCanDragItemsAtIndexes(QVTMCollectionView *, const QVTMIndexSet &,
                                                                QMouseEvent *) override
    {
        return canDrag;
    }
    std::optional<QImage> qvtmCollectionViewDraggingImageForItemsAtIndexes(QVTMCollectionView *,
                                                                           const QVTMIndexSet &, QMouseEvent *,
                                                                           QPointF &) override
    {
        ++imageRequests;
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    std::optional<bool> qvtmCollectionViewWriteItemsAtIndexes(QVTMCollectionView *, const QVTMIndexSet &indexes,
                                                              QMimeData *data) override
    {
        // Without an answer nothing is recorded and the data stays untouched. An answer of false
        // is still recorded, so the list counts attempts to write, not successes.
        if (!write)
            return std::nullopt;
        writtenIndexes.push_back(indexes);
        data->setText(QStringLiteral("envelopes"));
        return write;
    }
    std::optional<Qt::DropActions> qvtmCollectionViewValidateDrop(QVTMCollectionView *, const QDropEvent &,
                                                                  qint64 index,
                                                                  QVTMCollectionViewDropOperation) override
    {
        // Recorded before answering, so a refused position shows up here too.
        proposedIndexes.push_back(index);
        return validate;
    }
    std::optional<bool> qvtmCollectionViewAcceptDrop(QVTMCollectionView *, const QDropEvent &, qint64 index,
                                                     QVTMCollectionViewDropOperation) override
    {
        acceptedIndexes.push_back(index);
        return accept;
    }
};

// Three 100 × 80 items in one row of a 400-wide view; x 300 to 400 is empty.
class CollectionViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The view sits at an offset in a larger window, so window and view coordinates differ and
        // a mix-up of the two shows in the lookup tests.
        window.resize(440, 140);
        view = new QVTMCollectionView(&window);
        view->setGeometry(20, 30, 400, 80);
        view->setItemSize(QSize(100, 80));
        view->setContent({QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Travel")});
        view->setDelegate(&delegate);
        window.show();
    }

    // Valid only while the items stand in one row: index 2 gives x 250. Tests that narrow the view
    // cannot use it for wrapped items.
    static QPoint centreOf(int index) { return QPoint(50 + 100 * index, 40); }
    static QPoint emptySpace() { return QPoint(350, 40); }

    void press(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view, Qt::LeftButton, modifiers, at);
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, at);
    }
    void dragBy(QPoint from, QPoint by)
    {
        // Built by hand so that the move carries the held left button. The target is counted from
        // the given start, not from the last move: calls with 30 and then 40 end 40 from the
        // start, not 70.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), view->mapToGlobal(QPointF(from + by)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    template <typename Event>
    bool sendDrag(QPoint at)
    {
        // The enter, move and drop events share these constructor arguments, so one template
        // serves them. The result is whether the view left the event accepted.
        Event event(at, Qt::CopyAction | Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    }
    // Two pixels inside the item's left edge at half height, where the drop ring is drawn: index 1
    // reads x 102. Like the item centres, this needs the single row.
    QColor ringPixel(int index) { return view->grab().toImage().pixelColor(100 * index + 2, 40); }

    QWidget window;
    QVTMCollectionView *view = nullptr;
    RecordingCollectionDelegate delegate;
    QMimeData dragData;
};

// Press and release are checked apart because some changes must wait. A press on an item that is
// already selected may be the start of a drag, so the selection is cut down or toggled only on
// release.
TEST_F(CollectionViewTest, SelectionFollowsTheClickRules)
{
    struct Case
    {
        const char *name;
        QVTMIndexSet before;
        Qt::KeyboardModifiers modifiers;
        int clicked; // -1: empty space
        QVTMIndexSet afterPress;
        QVTMIndexSet afterRelease;
        // -1 here means the case does not check it.
        qint64 lastAdded;
    };
    // In the second case the press keeps {0, 1, 2} and the release leaves {1}. An unselected item
    // is taken at the press, so its two sets are equal. On empty space a plain click clears on
    // release, while ctrl keeps what was there.
    const Case cases[] = {
        {"plain click on an unselected item", {0}, {}, 1, {1}, {1}, 1},
        {"plain click on one of several selected", {0, 1, 2}, {}, 1, {0, 1, 2}, {1}, -1},
        {"ctrl-click on a selected item", {0, 1}, Qt::ControlModifier, 1, {0, 1}, {0}, -1},
        {"ctrl-click on an unselected item", {0}, Qt::ControlModifier, 2, {0, 2}, {0, 2}, 2},
        {"plain click on empty space", {0, 1}, {}, -1, {0, 1}, {}, -1},
        {"ctrl-click on empty space", {0}, Qt::ControlModifier, -1, {0}, {0}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, so each sets its own starting selection.
        view->setSelectionIndexes(c.before);
        const QPoint at = c.clicked < 0 ? emptySpace() : centreOf(c.clicked);
        press(at, c.modifiers);
        EXPECT_EQ(view->selectionIndexes(), c.afterPress);
        if (c.lastAdded >= 0) {
            EXPECT_EQ(view->lastAddedSelectionIndex(), c.lastAdded);
        }
        release(at, c.modifiers);
        EXPECT_EQ(view->selectionIndexes(), c.afterRelease);
        // The items keep a selected flag of their own, which has to agree with the view's index
        // set.
        for (qint64 index = 0; index < view->count(); ++index)
            EXPECT_EQ(view->itemAtIndex(index)->isSelected(), c.afterRelease.count(index) > 0) << index;
    }
}

// Tab reaches the grid; the arrows, Home and End choose the next item in
// the grid's rows (two columns here: 0 1 / 2), Shift adds it.
TEST_F(CollectionViewTest, TheKeysChooseTheNextItem)
{
    // 200 wide fits two items of 100, and 160 high gives room for the second row.
    view->setGeometry(20, 30, 200, 160);
    EXPECT_TRUE(view->focusPolicy() & Qt::TabFocus);
    struct Case
    {
        const char *name;
        QVTMIndexSet before;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QVTMIndexSet after;
        bool accepted;
    };
    // Down adds the column count of 2, so 0 goes to 2, while 1 would need an item 3 and stays.
    // With {0, 1} selected and nothing clicked before, Left starts from 1 and arrives at 0. Keys
    // that would leave the grid are still accepted; Return and ctrl with an arrow are not, so they
    // remain for the owner.
    const Case cases[] = {
        {"an arrow with nothing chosen starts at the first", {}, Qt::Key_Right, {}, {0}, true},
        {"down with nothing chosen starts at the first", {}, Qt::Key_Down, {}, {0}, true},
        {"right", {0}, Qt::Key_Right, {}, {1}, true},
        {"right at the last stays", {2}, Qt::Key_Right, {}, {2}, true},
        {"left at the first stays", {0}, Qt::Key_Left, {}, {0}, true},
        {"down a row", {0}, Qt::Key_Down, {}, {2}, true},
        {"down with no item below stays", {1}, Qt::Key_Down, {}, {1}, true},
        {"up a row", {2}, Qt::Key_Up, {}, {0}, true},
        {"up on the first row stays", {1}, Qt::Key_Up, {}, {1}, true},
        {"end", {0}, Qt::Key_End, {}, {2}, true},
        {"home", {2}, Qt::Key_Home, {}, {0}, true},
        {"shift adds the next", {0}, Qt::Key_Right, Qt::ShiftModifier, {0, 1}, true},
        {"from the last of several", {0, 1}, Qt::Key_Left, {}, {0}, true},
        {"return is left to the owner", {1}, Qt::Key_Return, {}, {1}, false},
        {"ctrl with an arrow is left alone", {1}, Qt::Key_Right, Qt::ControlModifier, {1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->setContent(view->content()); // nothing chosen by a click before
        view->setSelectionIndexes(c.before);
        // Sent as an own event object, because the accepted flag has to be read afterwards and a
        // key click from QTest does not hand it back.
        QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(view, &key);
        EXPECT_EQ(key.isAccepted(), c.accepted);
        EXPECT_EQ(view->selectionIndexes(), c.after);
        for (qint64 index = 0; index < view->count(); ++index)
            EXPECT_EQ(view->itemAtIndex(index)->isSelected(), c.after.count(index) > 0) << index;
    }
    // The last item chosen by a key is where the next key starts.
    view->setSelectionIndexes({});
    // From nothing, the first Right chooses 0 and the second 1. Down finds no item 3 and Up has no
    // row above, so both stay at 1.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up})
        QTest::keyClick(view, key);
    EXPECT_EQ(view->selectionIndexes(), (QVTMIndexSet{1}));
    EXPECT_EQ(view->lastAddedSelectionIndex(), 1);
}

TEST_F(CollectionViewTest, ADragFromOneOfSeveralSelectedCarriesThemAll)
{
    delegate.canDrag = true;
    delegate.write = true;
    view->setSelectionIndexes({0, 2});
    // The press on a selected item must leave both selected, or the drag would carry item 2 alone.
    press(centreOf(2));
    dragBy(centreOf(2), QPoint(30, 0));
    ASSERT_EQ(delegate.writtenIndexes.size(), 1u);
    EXPECT_EQ(delegate.writtenIndexes.front(), (QVTMIndexSet {0, 2}));
    EXPECT_EQ(delegate.imageRequests, 1);
    // Moving on within the same press starts no second drag.
    dragBy(centreOf(2), QPoint(40, 0));
    EXPECT_EQ(delegate.writtenIndexes.size(), 1u);
    // Without the drag, this release would cut the selection down to {2}.
    release(centreOf(2) + QPoint(40, 0));
    EXPECT_EQ(view->selectionIndexes(), (QVTMIndexSet {0, 2}));
    EXPECT_FALSE(view->isDragging());
}

TEST_F(CollectionViewTest, ADragStartsOnlyWhenTheDelegateAllowsAndWrites)
{
    struct Case
    {
        const char *name;
        std::optional<bool> canDrag;
        std::optional<bool> write;
        bool starts;
    };
    // A drag needs a clear yes to both questions; a missing answer counts as no. The four refusals
    // expect no image request either, so the image is asked for only once the writing has
    // succeeded.
    const Case cases[] = {
        {"no answer to may-drag", std::nullopt, true, false},
        {"may not drag", false, true, false},
        {"no writing operation", true, std::nullopt, false},
        {"writing fails", true, false, false},
        {"allowed and written", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.canDrag = c.canDrag;
        delegate.write = c.write;
        // The delegate outlives a single case, so its counter starts afresh here.
        delegate.imageRequests = 0;
        view->setSelectionIndexes({0});
        press(centreOf(0));
        // A wobble under the drag distance is still a click.
        dragBy(centreOf(0), QPoint(1, 0));
        EXPECT_FALSE(view->isDragging());
        dragBy(centreOf(0), QPoint(0, 30));
        EXPECT_EQ(delegate.imageRequests, c.starts ? 1 : 0);
        // A refused drag still marks the press as a drag until the release. The case that starts
        // one is left unchecked at this point.
        if (!c.starts) {
            EXPECT_TRUE(view->isDragging());
        }
        release(centreOf(0) + QPoint(0, 30));
        // The flag ends with the press, so the next click selects again.
        EXPECT_FALSE(view->isDragging());
        press(centreOf(1));
        release(centreOf(1));
        EXPECT_EQ(view->selectionIndexes(), (QVTMIndexSet {1}));
    }
}

// The view reports a double-click on empty space too, as an invalid item, so the delegate is
// called twice here. The selection is read after the release, since that is when a click on empty
// space clears it.
TEST_F(CollectionViewTest, DoubleClicksReportTheItemOrNothing)
{
    QTest::mouseDClick(view, Qt::LeftButton, {}, centreOf(1));
    release(centreOf(1));
    EXPECT_EQ(view->selectionIndexes(), (QVTMIndexSet {1}));
    QTest::mouseDClick(view, Qt::LeftButton, {}, emptySpace());
    release(emptySpace());
    ASSERT_EQ(delegate.doubleClickedItems.size(), 2);
    EXPECT_EQ(delegate.doubleClickedItems.at(0).toString(), QStringLiteral("Rent"));
    EXPECT_FALSE(delegate.doubleClickedItems.at(1).isValid());
    EXPECT_TRUE(view->selectionIndexes().empty());
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the paint go on to the widget, so counting does not change what is drawn.
        return false;
    }
};

TEST_F(CollectionViewTest, AFocusRingMarksTheItemADropWouldLandOn)
{
    // A window that is not yet exposed gets no paint events, and the ring's repaint is counted
    // below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget *ring = view->findChild<QWidget *>(QStringLiteral("QVTMCollectionViewDropRing"));
    ASSERT_NE(ring, nullptr);
    PaintCounter ringPaints;
    ring->installEventFilter(&ringPaints);
    // Taken before the drag, as the reference for the ring being shown and gone again.
    const QColor plain = ringPixel(1);
    delegate.validate = Qt::CopyAction;
    ASSERT_TRUE(sendDrag<QDragEnterEvent>(centreOf(1)));
    ASSERT_TRUE(sendDrag<QDragMoveEvent>(centreOf(1)));
    EXPECT_TRUE(view->isReceivingDrag());
    EXPECT_EQ(view->dragTargetIndex(), 1);
    EXPECT_EQ(delegate.proposedIndexes.back(), 1);
    EXPECT_NE(ringPixel(1), plain);
    saveScreenshot(&window, QStringLiteral("collection-view-drop-ring"));

    // A refusal takes the ring away at once: it is drawn anew.
    QCoreApplication::processEvents();
    const int paintsBefore = ringPaints.paints;
    delegate.validate = Qt::DropActions();
    EXPECT_FALSE(sendDrag<QDragMoveEvent>(centreOf(1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ringPaints.paints > paintsBefore; }, 1000));
    EXPECT_FALSE(view->isReceivingDrag());
    EXPECT_EQ(view->dragTargetIndex(), -1);
    EXPECT_EQ(ringPixel(1), plain);

    // Accepted over empty space: the not-found index, and no ring.
    delegate.validate = Qt::CopyAction;
    // The move before was refused, yet this one is accepted without a new enter: a refusal clears
    // the target but does not end the drag.
    EXPECT_TRUE(sendDrag<QDragMoveEvent>(emptySpace()));
    EXPECT_EQ(delegate.proposedIndexes.back(), QVTMCollectionViewNotFound);
    EXPECT_TRUE(view->isReceivingDrag());
    // x 302 is where a ring around a fourth item would show; it has to match plain empty space at
    // 350.
    EXPECT_EQ(view->grab().toImage().pixelColor(302, 40), view->grab().toImage().pixelColor(350, 40));

    // Leaving ends it.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->isReceivingDrag());
    EXPECT_EQ(view->dragTargetIndex(), -1);
}

TEST_F(CollectionViewTest, ADropGoesToTheTargetItem)
{
    delegate.validate = Qt::CopyAction;
    delegate.accept = true;
    sendDrag<QDragEnterEvent>(centreOf(2));
    sendDrag<QDragMoveEvent>(centreOf(2));
    // An accepted drop reaches the delegate once, for item 2, and clears the receiving state and
    // the target.
    EXPECT_TRUE(sendDrag<QDropEvent>(centreOf(2)));
    EXPECT_EQ(delegate.acceptedIndexes, std::vector<qint64>({2}));
    EXPECT_FALSE(view->isReceivingDrag());
    EXPECT_EQ(view->dragTargetIndex(), -1);

    // The delegate is still asked when it turns the drop down, but the event then comes back not
    // accepted.
    delegate.accept = false;
    EXPECT_TRUE(sendDrag<QDragEnterEvent>(centreOf(0)));
    EXPECT_TRUE(sendDrag<QDragMoveEvent>(centreOf(0)));
    EXPECT_EQ(view->dragTargetIndex(), 0);
    EXPECT_FALSE(sendDrag<QDropEvent>(centreOf(0)));
    EXPECT_EQ(delegate.acceptedIndexes.back(), 0);
}

TEST_F(CollectionViewTest, WithoutAValidatingDelegateDragsAreRefused)
{
    // The preset answer is empty here, so a delegate that does not validate counts as a refusal.
    // Having no delegate at all must give the same result, for a drop as well.
    EXPECT_FALSE(sendDrag<QDragEnterEvent>(centreOf(1)));
    EXPECT_FALSE(view->isReceivingDrag());
    EXPECT_EQ(view->dragTargetIndex(), -1);
    view->setDelegate(nullptr);
    EXPECT_FALSE(sendDrag<QDragEnterEvent>(centreOf(1)));
    EXPECT_FALSE(sendDrag<QDropEvent>(centreOf(1)));
}

TEST_F(CollectionViewTest, ItemsAreFoundByWindowPointAndIndex)
{
    // The view sits at (20, 30) in its window.
    EXPECT_EQ(view->qvtmIndexOfPoint(QPointF(20 + 150, 30 + 40)), 1);
    EXPECT_EQ(view->qvtmIndexOfPoint(QPointF(20 + 10, 30 + 5)), 0);
    // Window x 150 less the view's 20 is 130, and y 40 less 30 is 10, still inside item 1.
    EXPECT_EQ(view->qvtmIndexOfPoint(QPointF(150, 40)), 1);
    EXPECT_EQ(view->qvtmIndexOfPoint(QPointF(20 + 350, 30 + 40)), QVTMCollectionViewNotFound);
    // Frames are in the view's own coordinates, unlike the points above, so the offset of (20, 30)
    // does not appear.
    EXPECT_EQ(view->qvtmFrameForItemAtIndex(2), QRectF(200, 0, 100, 80));
    EXPECT_TRUE(view->qvtmFrameForItemAtIndex(3).isEmpty());
    EXPECT_EQ(view->qvtmRepresentedObjectAtIndex(2).toString(), QStringLiteral("Travel"));
    EXPECT_FALSE(view->qvtmRepresentedObjectAtIndex(3).isValid());
    EXPECT_FALSE(view->qvtmRepresentedObjectAtIndex(-1).isValid());
    QWidget *second = view->itemAtIndex(1)->view();
    EXPECT_EQ(view->viewAtPoint(QPointF(150, 40)), second);
    // The view passed as second argument is left out of the search, and no other item lies there.
    EXPECT_EQ(view->viewAtPoint(QPointF(150, 40), second), nullptr);
    // Narrower: the items wrap.
    view->resize(200, 160);
    EXPECT_EQ(view->qvtmFrameForItemAtIndex(2), QRectF(0, 80, 100, 80));
}

TEST(CollectionViewDragImage, IsCentredAtTheMouseAndMovedByTheOffset)
{
    // Half of 20 × 10 is taken off the mouse point: 50 - 10 = 40 and 40 - 5 = 35. The offset is
    // then added: 40 + 3 = 43 and 35 - 4 = 31.
    EXPECT_EQ(QVTMCollectionView::dragImageTopLeft(QPointF(50, 40), QSizeF(20, 10), QPointF()), QPointF(40, 35));
    EXPECT_EQ(QVTMCollectionView::dragImageTopLeft(QPointF(50, 40), QSizeF(20, 10), QPointF(3, -4)),
              QPointF(43, 31));
}

TEST(SelectableCollectionViewItem, PassesTheStateToTheFirstSelectableView)
{
    // root → [plain → [deep selectable], selectable]: the direct child wins
    // over the deeper one.
    auto root = std::make_unique<QWidget>();
    auto *plain = new QWidget(root.get());
    auto *deep = new QVTMCollectionViewSelectableItemView(plain);
    auto *direct = new QVTMCollectionViewSelectableItemView(root.get());
    EXPECT_FALSE(QVTMSelectableCollectionViewItem::isViewSelectable(root.get()));
    EXPECT_EQ(QVTMSelectableCollectionViewItem::findSelectableSubview(root.get()), direct);
    // Deleting a child widget also takes it out of its parent, so the next search goes on to the
    // deeper one.
    delete direct;
    EXPECT_EQ(QVTMSelectableCollectionViewItem::findSelectableSubview(root.get()), deep);

    // The item takes over the widget tree, so the pointer to the deep view stays usable only as
    // long as the item lives.
    QVTMSelectableCollectionViewItem item(QStringLiteral("Food"), std::move(root));
    item.setSelected(true);
    EXPECT_TRUE(item.isSelected());
    EXPECT_TRUE(deep->selected());

    // A view that can show the state itself gets it.
    auto ownView = std::make_unique<QVTMCollectionViewSelectableItemView>();
    // Fetched before the move below, which empties the owning pointer.
    QVTMCollectionViewSelectableItemView *shown = ownView.get();
    QVTMSelectableCollectionViewItem selfShowing(QVariant(), std::move(ownView));
    selfShowing.setSelected(true);
    EXPECT_TRUE(shown->selected());
}

TEST_F(CollectionViewTest, SelectedItemsUseTheActiveColourOnlyWithFocus)
{
    window.activateWindow();
    // A widget has focus only in the active window, so the focus checks below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *first = qobject_cast<QVTMCollectionViewSelectableItemView *>(view->itemAtIndex(0)->view());
    ASSERT_NE(first, nullptr);
    press(centreOf(0));
    release(centreOf(0));
    ASSERT_TRUE(view->hasFocus());
    EXPECT_TRUE(first->isActive());
    // Read at the item's centre. Pixels come back as QRgb, hence the conversion of the colour.
    EXPECT_EQ(first->grab().toImage().pixel(50, 40), first->selectionColor(true).rgb());
    // Losing focus leaves the item selected and changes only the colour it is filled with.
    view->clearFocus();
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(first->grab().toImage().pixel(50, 40), first->selectionColor(false).rgb());
    // If the two colours were the same, the pixel checks above could not tell the states apart.
    EXPECT_NE(first->selectionColor(true), first->selectionColor(false));
}

} // namespace
