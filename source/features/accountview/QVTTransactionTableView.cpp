#include "QVTTransactionTableView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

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
    return QTableView::moveCursor(cursorAction, modifiers);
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
    if (event->button() == Qt::RightButton)
        m_clickedRow = row;
    QTableView::mousePressEvent(event);
}

void QVTTransactionTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_glyphTracker.isTracking()) {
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

void QVTTransactionTableView::contextMenuEvent(QContextMenuEvent *event)
{
    m_clickedRow = rowAt(event->pos().y());
    QTableView::contextMenuEvent(event);
}

void QVTTransactionTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (viewportResized)
        viewportResized();
}
