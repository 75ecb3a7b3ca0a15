/*
 * Shows one child widget per content object in a grid that wraps to the view's width, and handles
 * selection, keys and drag and drop for it. setContent() rebuilds the items and drops the
 * selection; later selection changes from mouse, keys or callers go through setSelectionIndexes(),
 * which updates the items and signals once. Mouse presses and releases share
 * m_lastAddedSelectionIndex to tell a fresh choice from an old one. The delegate decides on drags
 * and drops, and the accepted drop target is kept for the ring widget to paint.
 */
#include "collection/QVTMCollectionView.h"

#include "collection/QVTMCollectionViewSelectableItemView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

// Lies over the items and draws the drop target's focus ring on top of
// them; it takes no mouse events.
class QVTMCollectionViewDropRing : public QWidget
{
public:
    explicit QVTMCollectionViewDropRing(QVTMCollectionView *collection)
        : QWidget(collection)
        , m_collection(collection)
    {
        setObjectName(QStringLiteral("QVTMCollectionViewDropRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The ring widget covers the view all the time, so outside a drag it has to paint nothing.
        if (!m_collection->isReceivingDrag())
            return;
        QPainter painter(this);
        m_collection->drawDragDestinationForIndex(painter, m_collection->dragTargetIndex());
    }

private:
    QVTMCollectionView *m_collection;
};

QVTMCollectionView::QVTMCollectionView(QWidget *parent)
    : QWidget(parent)
    , m_dropRing(std::make_unique<QVTMCollectionViewDropRing>(this))
{
    setAcceptDrops(true);
    // Strong focus accepts both Tab and clicks, so the arrow keys can be reached without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    m_dropRing->setGeometry(rect());
}

// Defaulted here because the ring's class is complete in this file, which its unique_ptr needs to
// delete it.
QVTMCollectionView::~QVTMCollectionView() = default;

void QVTMCollectionView::setItemPrototype(ItemViewFactory factory)
{
    m_itemPrototype = std::move(factory);
    // Rebuilds the present items with the new factory, which also clears the selection.
    setContent(m_content);
}

void QVTMCollectionView::setItemSize(const QSize &size)
{
    // At least 1 by 1, since columnCount() divides by the width.
    m_itemSize = size.expandedTo(QSize(1, 1));
    layoutItems();
    updateGeometry();
}

void QVTMCollectionView::setContent(const QVariantList &content)
{
    m_content = content;
    m_items.clear();
    m_items.reserve(std::size_t(content.size()));
    for (const QVariant &object : content) {
        std::unique_ptr<QWidget> view = m_itemPrototype ? m_itemPrototype(object)
                                                        : std::make_unique<QVTMCollectionViewSelectableItemView>();
        // A factory may answer null; a plain widget then takes the place, so item indexes keep
        // matching the content's.
        if (!view)
            view = std::make_unique<QWidget>();
        view->setParent(this);
        // Qt leaves a child hidden when it is added to a parent that is already visible, so it is
        // shown explicitly.
        view->show();
        m_items.push_back(std::make_unique<QVTMSelectableCollectionViewItem>(object, std::move(view)));
    }
    // The new views were stacked above the ring when they were added; raising it puts it back on
    // top.
    m_dropRing->raise();
    const bool hadSelection = !m_selection.empty();
    m_selection.clear();
    m_lastAddedSelectionIndex = -1;
    clearDropTarget();
    layoutItems();
    updateGeometry();
    // Signalled last, so that a slot reading the view finds the new items laid out and the
    // selection empty.
    if (hadSelection)
        Q_EMIT selectionChanged();
}

QVTMSelectableCollectionViewItem *QVTMCollectionView::itemAtIndex(qint64 index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[std::size_t(index)].get();
}

void QVTMCollectionView::setSelectionIndexes(const QVTMIndexSet &indexes)
{
    // Indexes out of range are dropped before the comparison: with 3 items, {1, 9} becomes {1},
    // and if {1} is already selected nothing is signalled.
    QVTMIndexSet selection;
    for (qint64 index : indexes) {
        if (index >= 0 && index < count())
            selection.insert(index);
    }
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    // Items whose state already matches are left alone, and the single signal follows once they
    // agree with m_selection.
    for (qint64 index = 0; index < count(); ++index) {
        QVTMSelectableCollectionViewItem *item = m_items[std::size_t(index)].get();
        const bool selected = m_selection.count(index) > 0;
        if (item->isSelected() != selected)
            item->setSelected(selected);
    }
    Q_EMIT selectionChanged();
}

qint64 QVTMCollectionView::qvtmIndexOfPoint(const QPointF &windowPoint) const
{
    const QWidget *top = window();
    // The point arrives in window coordinates and the frames are in this view's, so it is mapped
    // unless this view is the window itself.
    const QPointF point = top == this ? windowPoint : mapFrom(top, windowPoint);
    for (qint64 index = 0; index < count(); ++index) {
        // QRectF counts its edges as inside, so a point on a border shared by two items goes to
        // the lower index.
        if (qvtmFrameForItemAtIndex(index).contains(point))
            return index;
    }
    return QVTMCollectionViewNotFound;
}

QVariant QVTMCollectionView::qvtmRepresentedObjectAtIndex(qint64 index) const
{
    const QVTMSelectableCollectionViewItem *item = itemAtIndex(index);
    return item ? item->representedObject() : QVariant();
}

QRectF QVTMCollectionView::qvtmFrameForItemAtIndex(qint64 index) const
{
    const QVTMSelectableCollectionViewItem *item = itemAtIndex(index);
    // An index out of range gives an empty frame.
    return item && item->view() ? QRectF(item->view()->geometry()) : QRectF();
}

QWidget *QVTMCollectionView::viewAtPoint(const QPointF &point, const QWidget *excluding) const
{
    for (const auto &item : m_items) {
        QWidget *view = item->view();
        // Unlike qvtmIndexOfPoint(), this takes the point in the view's own coordinates.
        if (view && view != excluding && QRectF(view->geometry()).contains(point))
            return view;
    }
    return nullptr;
}

void QVTMCollectionView::drawDragDestinationForIndex(QPainter &painter, qint64 index) const
{
    // A drop target outside the items, such as the empty area, gets no ring.
    if (index < 0 || index >= count())
        return;
    // A 3 wide pen reaches 1.5 to either side of its path, so with the inset of 2 the stroke stays
    // 0.5 inside the item.
    const QRectF ring = qvtmFrameForItemAtIndex(index).adjusted(2, 2, -2, -2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::Highlight);
    color.setAlphaF(0.6f);
    QPainterPath path;
    path.addRoundedRect(ring, 3, 3);
    painter.strokePath(path, QPen(color, 3.0));
    painter.restore();
}

QPointF QVTMCollectionView::dragImageTopLeft(const QPointF &mouse, const QSizeF &imageSize, const QPointF &offset)
{
    // The image is centred on the mouse before the offset is added: a 40 by 20 image at (100, 50)
    // starts at (80, 40).
    return QPointF(mouse.x() - imageSize.width() / 2, mouse.y() - imageSize.height() / 2) + offset;
}

int QVTMCollectionView::columnCount(int width) const
{
    // Partial columns are not counted: a width of 350 with items 100 wide gives 3. A view narrower
    // than one item still has one column.
    return std::max(1, width / m_itemSize.width());
}

int QVTMCollectionView::heightForWidth(int width) const
{
    const int columns = columnCount(width);
    // Rounds up so that a part-filled row counts: 7 items in 3 columns make (7 + 2) / 3 = 3 rows.
    // No items make 0 rows.
    const int rows = int((count() + columns - 1) / columns);
    return rows * m_itemSize.height();
}

QSize QVTMCollectionView::sizeHint() const
{
    // Between one and four columns are asked for; an empty view hints one item's width and no
    // height.
    const int columns = int(std::clamp<qint64>(count(), 1, 4));
    return QSize(columns * m_itemSize.width(), heightForWidth(columns * m_itemSize.width()));
}

void QVTMCollectionView::layoutItems()
{
    const int columns = columnCount(width());
    for (qint64 index = 0; index < count(); ++index) {
        // In 3 columns, index 7 lands in row 2, column 1, both counted from 0.
        const int row = int(index / columns);
        const int column = int(index % columns);
        m_items[std::size_t(index)]->view()->setGeometry(QRect(QPoint(column * m_itemSize.width(),
                                                                      row * m_itemSize.height()),
                                                               m_itemSize));
    }
}

void QVTMCollectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the ring, so it has to follow the view's size here.
    m_dropRing->setGeometry(rect());
    layoutItems();
}

qint64 QVTMCollectionView::indexAtEvent(const QPointF &position) const
{
    // qvtmIndexOfPoint() expects window coordinates, so the event's position is mapped up first.
    return qvtmIndexOfPoint(mapTo(window(), position));
}

void QVTMCollectionView::mousePressEvent(QMouseEvent *event)
{
    mouseDown(event, 1);
}

void QVTMCollectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press, so it has to do the work of a press as
    // well.
    mouseDown(event, 2);
}

void QVTMCollectionView::mouseDown(QMouseEvent *event, int clickCount)
{
    setFocus(Qt::MouseFocusReason);
    // mouseMoveEvent() measures the drag distance from this point.
    m_pressPosition = event->position();
    m_dragStarted = false;
    const qint64 index = indexAtEvent(event->position());
    // The delegate hears of the double click before the selection changes; on the empty area it
    // gets an invalid QVariant.
    if (clickCount == 2 && m_delegate)
        m_delegate->qvtmCollecionViewDidRecieveDoubleClick(this, event, qvtmRepresentedObjectAtIndex(index));

    const bool selectedAlready = m_selection.count(index) > 0;
    // A Control press adds an item at once but leaves removal to the release. With {1} selected,
    // pressing 3 gives {1, 3} and remembers 3, so that release keeps it; pressing 3 again stores
    // -1, and the release then takes 3 out.
    if (event->modifiers() & Qt::ControlModifier) {
        QVTMIndexSet selection = m_selection;
        if (!selectedAlready && index != QVTMCollectionViewNotFound) {
            selection.insert(index);
            m_lastAddedSelectionIndex = index;
        } else {
            m_lastAddedSelectionIndex = -1;
        }
        // A plain press on an item already selected changes nothing here, so several chosen items
        // can be dragged together; the release narrows the choice if no drag came.
        setSelectionIndexes(selection);
    } else if (index != QVTMCollectionViewNotFound && !selectedAlready) {
        m_lastAddedSelectionIndex = index;
        setSelectionIndexes({index});
    }
    event->accept();
}

void QVTMCollectionView::mouseReleaseEvent(QMouseEvent *event)
{
    // After a drag the release belongs to it; the flags end with the press.
    if (m_isDragging || m_dragStarted) {
        m_isDragging = false;
        m_dragStarted = false;
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const qint64 index = indexAtEvent(event->position());
    QVTMIndexSet selection = m_selection;
    if (event->modifiers() & Qt::ControlModifier) {
        // The item just added by this press is spared, or one Control click would add and remove
        // it.
        if (selection.count(index) > 0 && event->button() == Qt::LeftButton && index != m_lastAddedSelectionIndex
            && index != QVTMCollectionViewNotFound)
            selection.erase(index);
    } else {
        // A plain click ends with the item under the pointer alone, or with nothing on the empty
        // area.
        selection.clear();
        if (index != QVTMCollectionViewNotFound)
            selection.insert(index);
    }
    setSelectionIndexes(selection);
    event->accept();
}

void QVTMCollectionView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragStarted)
        return;
    // A press that wobbles by a pixel is still a click.
    if ((event->position() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before the delegate is asked: if it refuses, later moves ask again, and the release
    // still leaves the selection alone.
    m_isDragging = true;
    m_dragStarted = dragSelection(event);
}

bool QVTMCollectionView::dragSelection(QMouseEvent *event)
{
    // A delegate that gives no answer counts as a refusal.
    if (!m_delegate || !m_delegate->qvtmCollectionViewCanDragItemsAtIndexes(this, m_selection, event).value_or(false))
        return false;
    auto data = std::make_unique<QMimeData>();
    // The unique_ptr still owns the data here, so a refusal frees it; after release() the drag
    // owns it.
    if (!m_delegate->qvtmCollectionViewWriteItemsAtIndexes(this, m_selection, data.get()).value_or(false))
        return false;

    // The QPointer turns null if the drag is deleted while exec() runs its event loop, hence the
    // check before deleteLater().
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data.release());
    QPointF offset(0, 0);
    const std::optional<QImage> image =
        m_delegate->qvtmCollectionViewDraggingImageForItemsAtIndexes(this, m_selection, event, offset);
    if (image && !image->isNull()) {
        // Sizes are needed in logical units: an 80 by 40 image with a pixel ratio of 2 counts as
        // 40 by 20.
        const QSizeF imageSize = QSizeF(image->size()) / image->devicePixelRatio();
        const QPointF topLeft = dragImageTopLeft(event->position(), imageSize, offset);
        drag->setPixmap(QPixmap::fromImage(*image));
        // The hot spot is the mouse's place within the image, so the picture appears where
        // dragImageTopLeft() put it.
        drag->setHotSpot((event->position() - topLeft).toPoint());
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    if (drag)
        drag->deleteLater();
    // The drag has ended wherever it was dropped.
    m_isDragging = false;
    return true;
}

bool QVTMCollectionView::updateDropTarget(QDropEvent *event)
{
    if (!m_delegate)
        return false;
    const qint64 index = indexAtEvent(event->position());
    const std::optional<Qt::DropActions> answer =
        m_delegate->qvtmCollectionViewValidateDrop(this, *event, index, QVTMCollectionViewDropOperation::On);
    // False means there was no delegate or no answer; a refusal by the delegate still returns
    // true, with the event ignored.
    if (!answer)
        return false;
    const Qt::DropActions allowed = *answer & event->possibleActions();
    if (allowed) {
        m_isReceivingDrag = true;
        m_dragTargetIndex = index;
        // The proposed action wins if allowed, then copy, move and link in that order: with a move
        // proposed but copy and link allowed, the result is a copy.
        event->setDropAction(allowed & event->proposedAction() ? event->proposedAction()
                             : allowed & Qt::CopyAction      ? Qt::CopyAction
                             : allowed & Qt::MoveAction      ? Qt::MoveAction
                                                             : Qt::LinkAction);
        event->accept();
    } else {
        m_isReceivingDrag = false;
        m_dragTargetIndex = -1;
        event->ignore();
    }
    m_dropRing->update();
    return true;
}

void QVTMCollectionView::dragEnterEvent(QDragEnterEvent *event)
{
    // Without an answer the drag is turned away on entry, and Qt then sends no move events for it.
    if (!updateDropTarget(event)) {
        event->ignore();
        return;
    }
    // Stay in the drag even where this spot is refused: the pointer may
    // reach an item that takes it.
    event->accept();
}

void QVTMCollectionView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!updateDropTarget(event))
        event->ignore();
}

void QVTMCollectionView::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearDropTarget();
    m_isDragging = false;
    QWidget::dragLeaveEvent(event);
}

void QVTMCollectionView::dropEvent(QDropEvent *event)
{
    m_isDragging = false;
    // The delegate gets the target stored by the last validation, so this must run before
    // clearDropTarget() resets it.
    const std::optional<bool> accepted =
        m_delegate ? m_delegate->qvtmCollectionViewAcceptDrop(this, *event, m_dragTargetIndex,
                                                              QVTMCollectionViewDropOperation::On)
                   : std::nullopt;
    // The drag is over either way: no ring stays behind.
    clearDropTarget();
    event->setAccepted(accepted.value_or(false));
}

void QVTMCollectionView::clearDropTarget()
{
    m_dragTargetIndex = -1;
    m_isReceivingDrag = false;
    m_dropRing->update();
}

void QVTMCollectionView::redisplayItems()
{
    for (const auto &item : m_items)
        item->view()->update();
}

void QVTMCollectionView::focusInEvent(QFocusEvent *event)
{
    // paintEvent() draws the focus frame according to hasFocus(), so a change of focus needs a
    // repaint.
    update();
    redisplayItems();
    QWidget::focusInEvent(event);
}

void QVTMCollectionView::focusOutEvent(QFocusEvent *event)
{
    update();
    redisplayItems();
    QWidget::focusOutEvent(event);
}

qint64 QVTMCollectionView::indexForKey(int key, qint64 from) const
{
    const qint64 last = count() - 1;
    if (last < 0)
        return -1;
    const qint64 columns = columnCount(width());
    if (key == Qt::Key_Home)
        return 0;
    if (key == Qt::Key_End)
        return last;
    const bool moves = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // -1 tells keyPressEvent() that the key is not handled here, so it goes to the base class.
    if (!moves)
        return -1;
    // With nothing chosen yet any arrow starts at the first item.
    if (from < 0 || from > last)
        return 0;
    switch (key) {
    case Qt::Key_Left:
        // Left and Right run on across row ends: in 3 columns, Left from 3 goes to 2.
        return std::max<qint64>(0, from - 1);
    case Qt::Key_Right:
        return std::min(last, from + 1);
    case Qt::Key_Up:
        // Without a row above, the index stays as it is; that still counts as handled, unlike -1.
        return from - columns >= 0 ? from - columns : from;
    default:
        // With 8 items in 3 columns, Down from 4 reaches 7, while Down from 5 would be 8, past the
        // last, so it stays at 5.
        return from + columns <= last ? from + columns : from;
    }
}

void QVTMCollectionView::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys carry a modifier of their own, which would otherwise make their arrows look like
    // a shortcut.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // From the item last chosen, else the last of the choice.
    qint64 from = m_selection.count(m_lastAddedSelectionIndex) > 0 ? m_lastAddedSelectionIndex : -1;
    if (from < 0 && !m_selection.empty())
        from = *m_selection.rbegin();
    const qint64 target = indexForKey(event->key(), from);
    if (target < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift adds the target alone, not a range, and moving back over chosen items does not
    // unselect them.
    QVTMIndexSet selection = modifiers == Qt::ShiftModifier ? m_selection : QVTMIndexSet();
    selection.insert(target);
    m_lastAddedSelectionIndex = target;
    setSelectionIndexes(selection);
    event->accept();
}

void QVTMCollectionView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard is here: a frame says so, chosen items or not.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The Active group keeps the frame's colour the same whatever the window's state.
    QColor color = palette().color(QPalette::Active, QPalette::Highlight);
    color.setAlphaF(0.5f);
    painter.setPen(QPen(color, 2.0));
    painter.setBrush(Qt::NoBrush);
    // A 2 wide pen reaches 1 to either side, so the inset of 1 keeps the whole stroke inside the
    // widget; at the bare edge its outer half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}
