/*
 * Draws a bar chart in a widget and keeps two selections over it: one that follows the pointer and
 * one that the keys move. Mouse, focus and key events feed these, and both are resolved against a
 * cached geometry that is rebuilt once the widget's size differs from its bounds. The flag
 * m_showsKeys, switched by the last kind of input, decides which selection paintEvent() outlines.
 * Opening a bar ends in the chart's data source, so the key path touches nothing of the view after
 * that call.
 */
#include "QVTReportBarChartView.h"

#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartPainter.h"
#include "QVTReportKeyFocus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QVTReportBarChartView::QVTReportBarChartView(QVTReportBarChart *chart, QWidget *parent)
    : QVTReportBarChartView(chart, nullptr, parent)
{
}

QVTReportBarChartView::QVTReportBarChartView(QVTReportBarChart *chart,
                                             std::shared_ptr<const QVTReportBarChartGeometry> geometry,
                                             QWidget *parent)
    : QWidget(parent), m_chart(chart), m_geometry(std::move(geometry))
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would
    // outline nothing.
    setMouseTracking(true);
    setFocusPolicy(takesKeys() ? Qt::StrongFocus : Qt::NoFocus);
    // chartGeometry() keeps a geometry only while its bounds equal the widget's size, so the view
    // takes the size of the piece it was given.
    if (m_geometry)
        resize(m_geometry->bounds().toSize());
}

QVTReportBarChartView::~QVTReportBarChartView() = default;

void QVTReportBarChartView::setBarChart(QVTReportBarChart *chart)
{
    m_chart = chart;
    // The cache is checked by size alone. A new chart in a view of the same size would otherwise
    // be drawn with the old chart's layout.
    m_geometry.reset();
    // Both selections are indexes into the old chart and mean nothing in the new one.
    m_hover = QVTReportBarChartHover();
    m_keySelection = QVTReportBarChartSelection();
    setFocusPolicy(takesKeys() ? Qt::StrongFocus : Qt::NoFocus);
    showCursor();
    update();
}

// The answer depends on the chart and its groups, so the focus policy is worked out again whenever
// the chart is set.
bool QVTReportBarChartView::takesKeys() const
{
    return m_chart && m_chart->respondsToActiveBars() && m_chart->groupCount() > 0;
}

QVTReportBarChartSelection QVTReportBarChartView::selectionAt(quint64 item, quint64 group)
{
    // The range checks run before the frame is asked for, so an index outside the chart ends as
    // None and never reaches barFrameForGroup().
    const QVTReportBarChartGeometry &geometry = chartGeometry();
    if (!m_chart || !m_chart->respondsToActiveBars() || group >= geometry.groupCount() || item >= geometry.itemCount()
        || geometry.barFrameForGroup(group, item).isEmpty())
        return {};
    const int type = m_chart->selectionTypeForItem(item, group);
    if (type == QVTReportBarChartSelection::None)
        return {};
    return {item, group, type};
}

QVTReportBarChartSelection QVTReportBarChartView::firstSelectionOfGroup(quint64 group)
{
    for (quint64 item = 0; item < chartGeometry().itemCount(); ++item)
        if (const QVTReportBarChartSelection found = selectionAt(item, group); found.type != QVTReportBarChartSelection::None)
            return found;
    return {};
}

QRectF QVTReportBarChartView::frameOfSelection(const QVTReportBarChartSelection &selection)
{
    const QVTReportBarChartGeometry &geometry = chartGeometry();
    if (selection.type == QVTReportBarChartSelection::None || selection.group >= geometry.groupCount())
        return {};
    if (selection.type != QVTReportBarChartSelection::Bar)
        return geometry.barFrameForGroup(selection.group, selection.item);
    // A whole bar is the union of its drawn segments: two stacked ones of 20 by 30 and 20 by 10
    // give 20 by 40. Empty segments are left out because their position could stretch the frame.
    QRectF bar;
    for (const QRectF &segment : geometry.segmentFrames(selection.group))
        if (!segment.isEmpty())
            bar = bar.isNull() ? segment : bar.united(segment);
    return bar;
}

bool QVTReportBarChartView::moveKeyBar(int step)
{
    if (!takesKeys() || step == 0)
        return false;
    // Signed, because stepping left from group 0 gives -1, which ends the loop; an unsigned index
    // would wrap round to a huge one.
    const qint64 groups = qint64(chartGeometry().groupCount());
    const bool placed = m_keySelection.type != QVTReportBarChartSelection::None;
    // With five groups and the keys on group 2, a step of 1 tries 3 and then 4. With nothing
    // selected yet, a step of 1 starts at group 0 and a step of -1 at group 4. When no group
    // opens, the old selection stays.
    for (qint64 group = placed ? qint64(m_keySelection.group) + step : (step > 0 ? 0 : groups - 1);
         group >= 0 && group < groups; group += step) {
        // The same item in the next bar where it opens, else its first.
        QVTReportBarChartSelection next = placed ? selectionAt(m_keySelection.item, quint64(group)) : QVTReportBarChartSelection();
        if (next.type == QVTReportBarChartSelection::None)
            next = firstSelectionOfGroup(quint64(group));
        if (next.type != QVTReportBarChartSelection::None) {
            m_keySelection = next;
            keySelectionChanged();
            return true;
        }
    }
    return false;
}

bool QVTReportBarChartView::moveKeySegment(int step)
{
    if (m_keySelection.type == QVTReportBarChartSelection::None || m_keySelection.type == QVTReportBarChartSelection::Bar
        || step == 0)
        return false;
    // A whole bar opens as one: its segments are no stops of their own.
    const qint64 items = qint64(chartGeometry().itemCount());
    // The group stays fixed and only the item moves, passing over segments that are not drawn or
    // open nothing. From item 1 a step of 1 tries 2, then 3, up to the last.
    for (qint64 item = qint64(m_keySelection.item) + step; item >= 0 && item < items; item += step) {
        const QVTReportBarChartSelection next = selectionAt(quint64(item), m_keySelection.group);
        if (next.type != QVTReportBarChartSelection::None && next.type != QVTReportBarChartSelection::Bar) {
            m_keySelection = next;
            keySelectionChanged();
            return true;
        }
    }
    return false;
}

void QVTReportBarChartView::openKeySelection()
{
    if (!m_chart || m_keySelection.type == QVTReportBarChartSelection::None)
        return;
    // The data source may push a drill-down that replaces this view.
    m_chart->didClickOnActiveGroup(m_keySelection.group, m_keySelection.item, this);
}

// Every move by keys ends here. A click sets m_keySelection itself and only repaints, as its bar
// is already under the pointer.
void QVTReportBarChartView::keySelectionChanged()
{
    update();
    QVTReportKeyFocus::reveal(this, frameOfSelection(m_keySelection).toAlignedRect());
}

void QVTReportBarChartView::keyPressEvent(QKeyEvent *event)
{
    // Keys of the number pad carry KeypadModifier and still count as plain; with Shift, Ctrl or
    // Alt the key goes to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && takesKeys()) {
        // Returns to key use even after the mouse was used, so the repaint that a move asks for
        // draws the key outline.
        m_showsKeys = true;
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Left:
            if (moveKeyBar(event->key() == Qt::Key_Right ? 1 : -1))
                return;
            break;
        case Qt::Key_Up:
        // Items are stacked from the bottom, so Up means a higher item index.
        case Qt::Key_Down:
            if (moveKeySegment(event->key() == Qt::Key_Up ? 1 : -1))
                return;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_keySelection.type != QVTReportBarChartSelection::None) {
                openKeySelection();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Reached also when a move found no further stop. The base class ignores the event, which lets
    // a parent widget use the key.
    QWidget::keyPressEvent(event);
}

void QVTReportBarChartView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The mark shows while the keys are used.
    m_showsKeys = event->reason() != Qt::MouseFocusReason;
    // The first arrival by Tab lands on the first bar that opens, by Shift+Tab on the last. Later
    // arrivals keep the old place, and a mouse press chooses its own bar in mousePressEvent().
    if (m_keySelection.type == QVTReportBarChartSelection::None && m_showsKeys)
        moveKeyBar(event->reason() == Qt::BacktabFocusReason ? -1 : 1);
    update();
    QVTReportKeyFocus::revealLater(this, frameOfSelection(m_keySelection).toAlignedRect());
}

void QVTReportBarChartView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // paintEvent() draws the key mark only with focus, so losing the focus needs a repaint to
    // remove it.
    update();
}

// Builds the layout on demand, so a resize needs no handler: the next call sees the new size. The
// returned reference holds only until the next rebuild.
const QVTReportBarChartGeometry &QVTReportBarChartView::chartGeometry()
{
    if (!m_geometry || m_geometry->bounds() != QSizeF(size())) {
        // With no chart set, the geometry comes from an empty chart, so callers always get a valid
        // reference.
        static QVTReportBarChart none{QString()};
        m_geometry = std::make_shared<const QVTReportBarChartGeometry>(m_chart ? *m_chart : none, QSizeF(size()));
    }
    return *m_geometry;
}

void QVTReportBarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // While the keys are used, their outline and mark; else the pointer's.
    const bool keyed = hasFocus() && m_showsKeys && m_keySelection.type != QVTReportBarChartSelection::None;
    drawReportBarChart(painter, chartGeometry(), keyed ? m_keySelection : m_hover.selection());
    if (keyed) {
        QPainterPath mark;
        // The mark runs two pixels outside the frame on each side: a frame of 20 by 50 gets a mark
        // of 24 by 54.
        mark.addRect(frameOfSelection(m_keySelection).adjusted(-2, -2, 2, 2));
        QVTReportKeyFocus::drawMark(painter, mark, palette());
    }
}

void QVTReportBarChartView::pointerMovedTo(QPointF point)
{
    if (!m_chart)
        return;
    if (m_hover.mouseMoved(*m_chart, chartGeometry(), point))
        update();
    showCursor();
}

void QVTReportBarChartView::showCursor()
{
    if (m_hover.showsPointingHand())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// A move event at the same position as the last one does not count as mouse use and leaves the key
// mark in place.
void QVTReportBarChartView::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer moved: the mouse is in use again.
    if (event->position() != m_lastPointer && m_showsKeys) {
        m_showsKeys = false;
        update();
    }
    m_lastPointer = event->position();
    pointerMovedTo(event->position());
}

// Entering updates the hover but does not end key use; only a real move or a press does.
void QVTReportBarChartView::enterEvent(QEnterEvent *event)
{
    pointerMovedTo(event->position());
}

void QVTReportBarChartView::leaveEvent(QEvent *)
{
    if (m_chart && m_hover.mouseExited(*m_chart))
        update();
    showCursor();
}

void QVTReportBarChartView::mousePressEvent(QMouseEvent *event)
{
    // The focus comes first: focusInEvent() then sees the mouse reason and does not jump to the
    // first bar before the clicked one is set.
    setFocus(Qt::MouseFocusReason);
    m_showsKeys = false;
    // The keys go on from a bar that was clicked.
    const QVTReportBarChartGeometry &geometry = chartGeometry();
    const quint64 group = geometry.groupIndexForPoint(event->position());
    // The item is looked up only within a group that was hit; a point outside them all passes
    // not-found for both.
    const quint64 item = group == QVTReportNotFound ? QVTReportNotFound : geometry.itemIndexForPoint(event->position(), group);
    // A press between the bars, or on one that opens nothing, leaves the key selection where it
    // was.
    if (const QVTReportBarChartSelection clicked = selectionAt(item, group); clicked.type != QVTReportBarChartSelection::None) {
        m_keySelection = clicked;
        update();
    }
}

void QVTReportBarChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_chart)
        return;
    // The data source may push a drill-down that replaces this view.
    if (m_hover.mouseUp(*m_chart, chartGeometry(), event->position(), this))
        update();
}
