/*
 * Turns left-button drags into divider moves that pass through the split view's hooks. A press
 * records where in the handle the pointer landed, each move sends the resulting position through
 * the constrain hook, and the release lets the snap hook adjust where the divider came to rest.
 * Other buttons, and moves without a recorded press, go to the base class.
 */
#include "splitview/MainDocumentSplitViewHandle.h"

#include "splitview/MainDocumentSplitView.h"

#include <QMouseEvent>
#include <QPainter>

MainDocumentSplitViewHandle::MainDocumentSplitViewHandle(Qt::Orientation orientation, MainDocumentSplitView *parent)
    : QSplitterHandle(orientation, parent)
{
}

MainDocumentSplitView *MainDocumentSplitViewHandle::splitView() const
{
    return static_cast<MainDocumentSplitView *>(splitter());
}

int MainDocumentSplitViewHandle::pick(const QPoint &point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

int MainDocumentSplitViewHandle::currentPosition() const
{
    // The divider's own position, not the handle's: the handle is wider than
    // the divider to give it a grab area around it.
    const int index = splitter()->indexOf(const_cast<MainDocumentSplitViewHandle *>(this));
    const QList<int> sizes = splitter()->sizes();
    int position = 0;
    // Adds the panes before the divider and the handles between them: with sizes 100, 200 and 50
    // and 1-pixel handles, divider 2 is at 100 + 200 + 1 = 301.
    for (int i = 0; i < index && i < sizes.size(); ++i)
        position += sizes[i] + (i > 0 ? splitter()->handleWidth() : 0);
    return position;
}

void MainDocumentSplitViewHandle::dragTo(int position)
{
    moveSplitter(splitView()->constrainSplitPosition(position, splitter()->indexOf(this)));
}

void MainDocumentSplitViewHandle::endDrag()
{
    // Measured from the pane sizes rather than the pointer, since clamping may have stopped the
    // divider short of it.
    const int position = currentPosition();
    const int snapped = splitView()->snapSplitPosition(position, splitter()->indexOf(this));
    if (snapped != position)
        moveSplitter(snapped);
}

void MainDocumentSplitViewHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the contents show: a one-point divider gets a wider grab area
    // as margins around it.
    painter.fillRect(contentsRect(), MainDocumentSplitView::dividerColor());
}

void MainDocumentSplitViewHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSplitterHandle::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_mouseOffset = pick(event->position().toPoint());
    event->accept();
}

void MainDocumentSplitViewHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        QSplitterHandle::mouseMoveEvent(event);
        return;
    }
    // Taken in the splitter's coordinates because the handle itself moves during the drag.
    // Subtracting the offset keeps the grabbed point under the pointer: pressed at 2, with the
    // pointer now at 150, the divider is sent to 148.
    dragTo(pick(splitter()->mapFromGlobal(event->globalPosition().toPoint())) - m_mouseOffset);
    event->accept();
}

void MainDocumentSplitViewHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QSplitterHandle::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    endDrag();
    event->accept();
}
