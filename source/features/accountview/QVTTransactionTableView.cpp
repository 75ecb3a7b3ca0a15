#include "QVTTransactionTableView.h"

#include <QKeyEvent>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

QVTTransactionTableView::QVTTransactionTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("lineItemTableView"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(48);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    setCornerButtonEnabled(false);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] {
        if (scrolledByUser)
            scrolledByUser();
    });
}

void QVTTransactionTableView::performAction(const QString &action, QObject *)
{
    if (actionPerformed)
        actionPerformed(action);
}

QItemSelectionModel::SelectionFlags QVTTransactionTableView::selectionCommand(const QModelIndex &index,
                                                                              const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (command == QItemSelectionModel::NoUpdate || !selectionShouldChange)
        return command;
    // Asked once per gesture, when it starts (a press or a key); the moves
    // and the release of a refused press change nothing either.
    const QEvent::Type type = event ? event->type() : QEvent::None;
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
        return m_selectionRefused ? QItemSelectionModel::NoUpdate : command;
    if (type == QEvent::KeyPress && m_keyMoveAnswered) {
        // moveCursor asked already for this key.
        m_keyMoveAnswered = false;
        return m_selectionRefused ? QItemSelectionModel::NoUpdate : command;
    }
    m_selectionRefused = !selectionShouldChange();
    return m_selectionRefused ? QItemSelectionModel::NoUpdate : command;
}

QModelIndex QVTTransactionTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (selectionShouldChange) {
        m_selectionRefused = !selectionShouldChange();
        m_keyMoveAnswered = true;
        if (m_selectionRefused)
            return currentIndex();
    }
    // Rows are chosen whole: Home and End go to the first and last row, as
    // Ctrl+Home and Ctrl+End do, not to a column of the row.
    if (cursorAction == MoveHome || cursorAction == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void QVTTransactionTableView::keyPressEvent(QKeyEvent *event)
{
    // A key acts on the selection, never on a row a menu was opened on.
    m_clickedRow = -1;
    // Delete and Backspace delete the selected transactions, asking first as
    // the menu's Delete Transaction does.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        if (!QVTResponderChain::sendAction(QStringLiteral("deleteTransaction:"), this, this))
            QApplication::beep();
        event->accept();
        return;
    }
    // Ctrl+Home and Ctrl+End choose the row they go to, as Home and End do
    // (Qt would move the current row only, leaving the selection behind).
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && modifiers == Qt::ControlModifier) {
        QKeyEvent plainKey(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier, event->text(),
                           event->isAutoRepeat(), ushort(event->count()));
        QTableView::keyPressEvent(&plainKey);
        event->setAccepted(plainKey.isAccepted());
        return;
    }
    QTableView::keyPressEvent(event);
}

void QVTTransactionTableView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const int row = rowAt(int(point.y()));
    // A press on the cleared glyph is the glyph's: tracked until release,
    // and the row is not selected.
    const QRect glyph = row >= 0 && activeGlyphRect ? activeGlyphRect(row) : QRect();
    if (m_glyphTracker.mousePressed(point, event->button(), QRectF(glyph))) {
        m_glyphRow = row;
        if (glyphHighlightChanged)
            glyphHighlightChanged(true, row);
        event->accept();
        return;
    }
    // Only a right press names a row for the context menu; any other press
    // lets an earlier one go.
    m_clickedRow = event->button() == Qt::RightButton ? row : -1;
    // -- register drag and drop
    m_pressPosition = point.toPoint();
    QTableView::mousePressEvent(event);
}

void QVTTransactionTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_glyphTracker.isTracking()) {
        // -- register drag and drop: vertical motion selects rows; only
        // motion to the side drags them.
        const QPoint motion = event->position().toPoint() - m_pressPosition;
        if ((event->buttons() & Qt::LeftButton) && state() != DragSelectingState
            && motion.manhattanLength() >= QApplication::startDragDistance() && std::abs(motion.y()) > std::abs(motion.x()))
            setState(DragSelectingState);
        QTableView::mouseMoveEvent(event);
        return;
    }
    const bool before = m_glyphTracker.isHighlighted();
    m_glyphTracker.mouseDragged(event->position());
    if (m_glyphTracker.isHighlighted() != before && glyphHighlightChanged)
        glyphHighlightChanged(m_glyphTracker.isHighlighted(), m_glyphRow);
    event->accept();
}

void QVTTransactionTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_glyphTracker.isTracking()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const int row = m_glyphRow;
    const bool clicked = m_glyphTracker.mouseReleased(event->position());
    m_glyphRow = -1;
    if (glyphHighlightChanged)
        glyphHighlightChanged(false, row);
    if (clicked && glyphClicked)
        glyphClicked(row);
    event->accept();
}

void QVTTransactionTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on the glyph is a second click, not a double click.
    const int row = rowAt(int(event->position().y()));
    const QRect glyph = row >= 0 && activeGlyphRect ? activeGlyphRect(row) : QRect();
    if (QVTClearedGlyphClickTracker::contains(QRectF(glyph), event->position())) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void QVTTransactionTableView::wheelEvent(QWheelEvent *event)
{
    const int before = verticalScrollBar()->value();
    QTableView::wheelEvent(event);
    if (verticalScrollBar()->value() != before && scrolledByUser)
        scrolledByUser();
}

void QVTTransactionTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (viewportResized)
        viewportResized();
}

// -- register drag and drop

int QVTTransactionTableView::proposedDropRow(const QPoint &point) const
{
    const int row = rowAt(point.y());
    if (row < 0)
        return model() ? model()->rowCount() : 0;
    return point.y() > rowViewportPosition(row) + rowHeight(row) / 2 ? row + 1 : row;
}

bool QVTTransactionTableView::answerDrag(QDragMoveEvent *event)
{
    QVTRegisterDragAndDrop::DropTarget target;
    if (dropTargetForDrag && event->mimeData())
        target = dropTargetForDrag(*event->mimeData(), proposedDropRow(event->position().toPoint()));
    if (!(event->possibleActions() & target.operation))
        target = {};
    showDropTarget(target);
    if (target.operation == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(target.operation);
    event->accept();
    return true;
}

void QVTTransactionTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entered over a row of another day the drag may still find its day:
    // the enter is taken whenever the data is the register's kind.
    if (answerDrag(event))
        return;
    const QMimeData *data = event->mimeData();
    const QStringList types = QVTRegisterDragAndDrop::mimeTypes();
    if (data && dropTargetForDrag
        && std::any_of(types.cbegin(), types.cend(), [data](const QString &type) { return data->hasFormat(type); }))
        event->accept();
}

void QVTTransactionTableView::dragMoveEvent(QDragMoveEvent *event)
{
    answerDrag(event);
}

void QVTTransactionTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    showDropTarget({});
    event->accept();
}

void QVTTransactionTableView::dropEvent(QDropEvent *event)
{
    QVTRegisterDragAndDrop::DropTarget target;
    if (dropTargetForDrag && event->mimeData())
        target = dropTargetForDrag(*event->mimeData(), proposedDropRow(event->position().toPoint()));
    showDropTarget({});
    if (target.operation == Qt::IgnoreAction || !(event->possibleActions() & target.operation) || !model()) {
        event->ignore();
        return;
    }
    const int row = target.position == QVTRegisterDragAndDrop::DropPosition::On ? -1 : target.row;
    if (!model()->dropMimeData(event->mimeData(), target.operation, row, -1, QModelIndex())) {
        event->ignore();
        return;
    }
    event->setDropAction(target.operation);
    event->accept();
}

void QVTTransactionTableView::showDropTarget(const QVTRegisterDragAndDrop::DropTarget &target)
{
    const bool changed = target.operation != m_dropTarget.operation || target.row != m_dropTarget.row
                         || target.position != m_dropTarget.position;
    m_dropTarget = target;
    if (changed)
        viewport()->update();
}

void QVTTransactionTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    updateRowsAndPanels();
}

void QVTTransactionTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    updateRowsAndPanels();
}

void QVTTransactionTableView::updateRowsAndPanels()
{
    viewport()->update();
    // The editor over the selected row draws the focus ring for it; an
    // opaque child is not repainted with the viewport under it.
    for (QWidget *panel : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (panel->isVisible())
            panel->update();
}

void QVTTransactionTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_dropTarget.operation == Qt::IgnoreAction)
        return;
    // The whole table framed for files; a line above the row for rows.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    if (m_dropTarget.position == QVTRegisterDragAndDrop::DropPosition::On) {
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
        return;
    }
    const int rows = model() ? model()->rowCount() : 0;
    int y = 0;
    if (m_dropTarget.row < rows)
        y = rowViewportPosition(m_dropTarget.row);
    else if (rows > 0)
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    painter.drawLine(0, y, viewport()->width(), y);
}
// -- end register drag and drop
