/*
 * Draws a line chart at a fixed size and turns pointer and key events into moves of one shared
 * indicator. The detail boxes are read back from that indicator, laid out against a geometry that
 * is built on first use and dropped on a resize. The keys add an index into those boxes, which is
 * drawn as a mark and used when Return opens a box.
 */
#include "QVTReportLineChartView.h"

#include "QVTReportKeyFocus.h"
#include "QVTReportLineChart.h"
#include "QVTReportLineChartPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QVTReportLineChartView::QVTReportLineChartView(QVTReportLineChart &chart, std::shared_ptr<QVTReportLayoutInfo> piece,
                                               QWidget *parent)
    : QWidget(parent), m_chart(chart), m_piece(std::move(piece))
{
    const QSizeF size = m_piece ? m_piece->size() : QSizeF();
    // Rounded up to whole pixels so that the edge of the chart is not cut: a piece 300.2 wide gets
    // 301.
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    setMouseTracking(true);
    setFocusPolicy(m_chart.respondsToActiveDetails() ? Qt::StrongFocus : Qt::NoFocus);
}

// Lays the boxes out again on each call, so callers get them for the indicator's present place and
// not for the last paint.
const std::vector<QVTReportLineChartViewDetailInfo> &QVTReportLineChartView::boxes()
{
    indicatorXLocation();
    m_indicator.layoutDetailsForIndicator(m_chart, geometry());
    return m_indicator.detailDisplayInfos();
}

bool QVTReportLineChartView::moveIndicatorByKeys(int step)
{
    const QVTReportLineChartGeometry &shown = geometry();
    const quint64 at = shown.pointForXLocation(indicatorXLocation());
    if (at == QVTReportNotFound || shown.pointCount() == 0 || step == 0)
        return false;
    // Points can lie more than one apart on the axis: with a step size of 3, Right from point 6
    // tries point 9. The floor of 1 keeps a step size of 0 from going nowhere. The sum is signed
    // so that Left from point 0 comes out negative and is refused, where unsigned numbers would
    // wrap.
    const qint64 by = qint64(std::max<quint64>(shown.xStepSize(), 1)) * (step > 0 ? 1 : -1);
    const qint64 next = qint64(at) + by;
    if (next < 0 || next >= qint64(shown.pointCount()))
        return false;
    if (!m_indicator.setIndicatorXLocation(m_chart, shown, shown.xLocationForPoint(quint64(next))))
        return false;
    // The new place can have fewer boxes than the last one, so the index is clamped: 3 becomes 1
    // when two boxes are left, and 0 when there are none.
    m_keyBox = std::min<qsizetype>(m_keyBox, std::max<qsizetype>(qsizetype(boxes().size()) - 1, 0));
    update();
    return true;
}

bool QVTReportLineChartView::openKeyBox()
{
    const std::vector<QVTReportLineChartViewDetailInfo> &shown = boxes();
    if (!m_chart.respondsToActiveDetails() || m_keyBox < 0 || m_keyBox >= qsizetype(shown.size()))
        return false;
    // The data source may push a drill-down that replaces this view.
    m_chart.didClickOnDetailsForLine(shown[std::size_t(m_keyBox)].line, shown[std::size_t(m_keyBox)].point, this);
    return true;
}

void QVTReportLineChartView::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is let through because some platforms set it for the arrow keys. Any other
    // modifier leaves the key to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && m_chart.respondsToActiveDetails()) {
        m_showsKeys = true;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (moveIndicatorByKeys(event->key() == Qt::Key_Right ? 1 : -1))
                return;
            // A move that is refused goes on to the base class, which leaves the event for the
            // parent widgets.
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const qsizetype next = m_keyBox + (event->key() == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < qsizetype(boxes().size())) {
                m_keyBox = next;
                update();
                return;
            }
            break;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (openKeyBox())
                return;
            break;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

void QVTReportLineChartView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_showsKeys = event->reason() != Qt::MouseFocusReason;
    update();
    QVTReportKeyFocus::revealLater(this, rect());
}

void QVTReportLineChartView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

const QVTReportLineChartGeometry &QVTReportLineChartView::geometry()
{
    if (!m_geometry)
        m_geometry.emplace(m_chart, QSizeF(size()));
    return *m_geometry;
}

double QVTReportLineChartView::indicatorXLocation()
{
    return m_indicator.indicatorXLocation(m_chart, geometry());
}

void QVTReportLineChartView::setIndicatorXLocation(double x)
{
    if (m_indicator.setIndicatorXLocation(m_chart, geometry(), x))
        update();
}

void QVTReportLineChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QVTReportLineChartPainter::draw(painter, m_chart, geometry(), &m_indicator);
    const auto &shown = m_indicator.detailDisplayInfos();
    // Moving the indicator with the pointer leaves the key index alone, so it can lie past the end
    // of the present boxes; no mark is drawn then.
    if (hasFocus() && m_showsKeys && m_keyBox >= 0 && m_keyBox < qsizetype(shown.size())) {
        QPainterPath mark;
        mark.addRoundedRect(shown[std::size_t(m_keyBox)].frame.adjusted(-2, -2, 2, 2), 4, 4);
        QVTReportKeyFocus::drawMark(painter, mark, palette());
    }
}

void QVTReportLineChartView::resizeEvent(QResizeEvent *event)
{
    m_geometry.reset();
    QWidget::resizeEvent(event);
}

void QVTReportLineChartView::mousePressEvent(QMouseEvent *event)
{
    m_showsKeys = false;
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    if (m_indicator.mouseDown(m_chart, geometry(), event->position()))
        update();
}

void QVTReportLineChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    bool redraw;
    if (event->buttons() & Qt::LeftButton) {
        redraw = m_indicator.mouseDragged(m_chart, geometry(), point);
    } else {
        redraw = m_indicator.mouseMoved(m_chart, point);
        showResizeCursor(m_indicator.wantsResizeCursorAt(m_chart, geometry(), point));
    }
    if (redraw)
        update();
}

void QVTReportLineChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_indicator.mouseUp(m_chart, event->position(), this))
        update();
}

void QVTReportLineChartView::leaveEvent(QEvent *event)
{
    showResizeCursor(false);
    if (m_indicator.mouseExited())
        update();
    QWidget::leaveEvent(event);
}

void QVTReportLineChartView::showResizeCursor(bool shown)
{
    // Mouse moves come in a stream with mostly the same answer, so the cursor is touched just when
    // the answer changes.
    if (shown == m_resizeCursorShown)
        return;
    m_resizeCursorShown = shown;
    if (shown)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}
