#pragma once

#include "collection/QVTMCollectionViewDelegate.h"
#include "collection/QVTMSelectableCollectionViewItem.h"

#include <QRectF>
#include <QSize>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QVTMCollectionViewDropRing;

// A grid of items, one per object of its content, whose selection follows
// its own click rules, which reports double clicks, and which hands every
// decision about dragging items out and dropping onto them to a delegate.
// A focus ring marks the item a drop would land on.
//
// Clicks: a plain click selects the item alone (an unselected one at once,
// one of several selected at the release, so that a drag can carry them
// all); Ctrl adds an item at the press and removes a selected one at the
// release; a click on empty space clears the selection at the release.
// Keys: Tab reaches the grid; the arrows, Home and End choose the next
// item (with Shift, add it to the choice); a frame shows the focus.
class QVTMCollectionView : public QWidget
{
    Q_OBJECT

public:
    using ItemViewFactory = std::function<std::unique_ptr<QWidget>(const QVariant &representedObject)>;

    explicit QVTMCollectionView(QWidget *parent = nullptr);
    ~QVTMCollectionView() override;

    // Not owned.
    QVTMCollectionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTMCollectionViewDelegate *delegate) { m_delegate = delegate; }

    // Makes the view of each item; by default a selectable item view.
    void setItemPrototype(ItemViewFactory factory);
    QSize itemSize() const { return m_itemSize; }
    void setItemSize(const QSize &size);

    QVariantList content() const { return m_content; }
    // Makes the items anew; the selection is cleared.
    void setContent(const QVariantList &content);
    qint64 count() const { return qint64(m_items.size()); }
    QVTMSelectableCollectionViewItem *itemAtIndex(qint64 index) const;

    QVTMIndexSet selectionIndexes() const { return m_selection; }
    // Indexes past the content are dropped.
    void setSelectionIndexes(const QVTMIndexSet &indexes);

    bool isReceivingDrag() const { return m_isReceivingDrag; }
    bool isDragging() const { return m_isDragging; }
    qint64 lastAddedSelectionIndex() const { return m_lastAddedSelectionIndex; }
    qint64 dragTargetIndex() const { return m_dragTargetIndex; }

    // The item under a point of the window's coordinates, or not found.
    qint64 qvtmIndexOfPoint(const QPointF &windowPoint) const;
    // Null past the content.
    QVariant qvtmRepresentedObjectAtIndex(qint64 index) const;
    // An empty rectangle past the content.
    QRectF qvtmFrameForItemAtIndex(qint64 index) const;
    // The first item view, in order, other than `excluding`, containing the
    // point (this view's coordinates).
    QWidget *viewAtPoint(const QPointF &point, const QWidget *excluding = nullptr) const;
    // The focus ring around the item's frame inset by 2; nothing past the
    // content.
    void drawDragDestinationForIndex(QPainter &painter, qint64 index) const;

    // The top left corner of a drag image of `imageSize` centred at the
    // mouse and moved by the delegate's offset.
    static QPointF dragImageTopLeft(const QPointF &mouse, const QSizeF &imageSize, const QPointF &offset);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void selectionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void mouseDown(QMouseEvent *event, int clickCount);
    qint64 indexAtEvent(const QPointF &position) const;
    // Where a key moves the choice from `from` (-1: nothing chosen); -1 for
    // a key that does not move it.
    qint64 indexForKey(int key, qint64 from) const;
    // Runs the delegate's steps; answers whether a drag started.
    bool dragSelection(QMouseEvent *event);
    // Answers whether the delegate validates drops at all.
    bool updateDropTarget(QDropEvent *event);
    void clearDropTarget();
    void layoutItems();
    int columnCount(int width) const;
    void redisplayItems();

    QVTMCollectionViewDelegate *m_delegate = nullptr;
    ItemViewFactory m_itemPrototype;
    QSize m_itemSize {120, 90};
    QVariantList m_content;
    std::vector<std::unique_ptr<QVTMSelectableCollectionViewItem>> m_items;
    QVTMIndexSet m_selection;
    std::unique_ptr<QVTMCollectionViewDropRing> m_dropRing;

    bool m_isReceivingDrag = false;
    bool m_isDragging = false;
    bool m_dragStarted = false;
    QPointF m_pressPosition;
    qint64 m_lastAddedSelectionIndex = -1;
    qint64 m_dragTargetIndex = -1;
};
