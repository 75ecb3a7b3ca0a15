/*
 * Turns pointer and key events into a set of lit slices and paints the chart with it. The hover
 * object keeps the pointer's slices and m_keySlice the slice of the keys; litSlices picks between
 * the two at each paint. Hit tests and drawing share the geometry from chartGeometry, which
 * follows the widget's size. Clicks reach the chart through the hover object, Return through
 * openKeySlice.
 */
#include "QVTReportPieChartView.h"

#include "QVTReportKeyFocus.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QVTReportPieChartView::QVTReportPieChartView(QVTReportPieChart *chart, qreal chartDiameter, bool layoutHorizontal,
                                             QWidget *parent)
    : QWidget(parent), m_chart(chart), m_chartDiameter(chartDiameter), m_layoutHorizontal(layoutHorizontal)
{
    setMouseTracking(true);
    // Decided once, at construction: a chart that gets its slices later does not become a Tab stop
    // here, although keyPressEvent asks takesKeys again for each key.
    setFocusPolicy(takesKeys() ? Qt::StrongFocus : Qt::NoFocus);
}

QVTReportPieChartView::QVTReportPieChartView(QVTReportPieChart *chart,
                                             std::shared_ptr<const QVTReportPieChartGeometry> geometry,
                                             QWidget *parent)
    : QVTReportPieChartView(chart, geometry ? geometry->chartDiameter() : 0,
                            geometry && geometry->layoutHorizontal(), parent)
{
    m_geometry = std::move(geometry);
    // chartGeometry keeps a geometry only while its bounds equal the widget's size, so the widget
    // takes the piece's size to go on using the one it was given.
    if (m_geometry)
        resize(m_geometry->bounds().toSize());
}

QVTReportPieChartView::~QVTReportPieChartView() = default;

void QVTReportPieChartView::setActiveSlices(const std::optional<QSet<quint64>> &slices)
{
    if (m_hover.setActiveSlices(slices))
        update();
}

const QVTReportPieChartGeometry &QVTReportPieChartView::chartGeometry()
{
    // Rebuilt after a resize, so a reference from an earlier call must not be kept across one. A
    // null chart is replaced by an empty one, which gives callers a valid geometry in that case
    // too.
    if (!m_geometry || m_geometry->bounds() != QSizeF(size())) {
        static QVTReportPieChart none{QString()};
        m_geometry = std::make_shared<const QVTReportPieChartGeometry>(m_chart ? *m_chart : none, QSizeF(size()),
                                                                       m_chartDiameter, m_layoutHorizontal);
    }
    return *m_geometry;
}

bool QVTReportPieChartView::takesKeys() const
{
    return m_chart && m_chart->respondsToActiveSlices() && !m_chart->sliceValues().isEmpty();
}

bool QVTReportPieChartView::opens(quint64 slice) const
{
    if (!m_chart || slice >= quint64(m_chart->sliceValues().size()))
        return false;
    // A slice opens if the set that lights up for it contains the slice itself; the keys pass over
    // the others.
    const std::optional<QSet<quint64>> lit = QVTReportPieChartHover::activeIndexesForSlice(*m_chart, slice);
    return lit && lit->contains(slice);
}

std::optional<QSet<quint64>> QVTReportPieChartView::litSlices() const
{
    // While the keys are used, theirs; a pointer resting on the chart does
    // not light a second slice.
    if (!hasFocus() || !m_showsKeys || !m_keySlice || !m_chart)
        return m_hover.activeSlices();
    return QVTReportPieChartHover::activeIndexesForSlice(*m_chart, *m_keySlice);
}

bool QVTReportPieChartView::moveKeySlice(int step)
{
    if (!takesKeys() || step == 0)
        return false;
    const qint64 count = m_chart->sliceValues().size();
    // Without a slice yet the first step lands on the first (or the last).
    qint64 at = m_keySlice ? qint64(*m_keySlice) : (step > 0 ? -1 : count);
    // At most one round, so a chart where no slice opens ends with false.
    for (qint64 tried = 0; tried < count; ++tried) {
        // The remainder keeps the sign in C++, so count is added before the second one. With 5
        // slices, a step of -1 from slice 0 gives (-1 % 5 + 5) % 5 = 4; with no slice yet, a step
        // of 1 goes from -1 to 0.
        at = ((at + step) % count + count) % count;
        // Back at the slice it started from: no other one opens, and the keys stay where they are.
        if (m_keySlice && quint64(at) == *m_keySlice)
            return false;
        if (opens(quint64(at))) {
            m_keySlice = quint64(at);
            update();
            QVTReportKeyFocus::reveal(this, chartGeometry().chartFrame().toAlignedRect());
            return true;
        }
    }
    return false;
}

void QVTReportPieChartView::openKeySlice()
{
    // Asked again at the time of opening, since the chart's values may have changed after the keys
    // came to this slice.
    if (m_chart && m_keySlice && opens(*m_keySlice))
        m_chart->didClickOnActiveSliceIndex(*m_keySlice, this);
}

void QVTReportPieChartView::keyPressEvent(QKeyEvent *event)
{
    // Arrows and Enter on the keypad carry KeypadModifier, so that one is let through. Any other
    // modifier leaves the key to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && takesKeys()) {
        m_showsKeys = true;
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (moveKeySlice(1))
                return;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            if (moveKeySlice(-1))
                return;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_keySlice) {
                openKeySlice();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Keys that moved or opened nothing are ignored by the base class and so go on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

void QVTReportPieChartView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The mark shows while the keys are used.
    m_showsKeys = event->reason() != Qt::MouseFocusReason;
    // A slice from an earlier visit is kept. Otherwise Tab starts at the first slice that opens
    // and Shift+Tab at the last.
    if (!m_keySlice && m_showsKeys)
        moveKeySlice(event->reason() == Qt::BacktabFocusReason ? -1 : 1);
    update();
    QVTReportKeyFocus::revealLater(this, chartGeometry().chartFrame().toAlignedRect());
}

void QVTReportPieChartView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void QVTReportPieChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QVTReportPieChartGeometry &geometry = chartGeometry();
    drawReportPieChart(painter, geometry, litSlices());
    if (hasFocus() && m_showsKeys && m_keySlice) {
        const auto &slices = geometry.slices();
        QPainterPath mark;
        // A lone slice is marked by an ellipse one pixel inside the chart's frame, not by its own
        // path. The size check below guards against a key slice that the geometry no longer has.
        if (slices.size() == 1)
            mark.addEllipse(geometry.chartFrame().adjusted(1, 1, -1, -1));
        else if (*m_keySlice < slices.size())
            mark = slices[*m_keySlice].path;
        QVTReportKeyFocus::drawMark(painter, mark, palette());
    }
}

void QVTReportPieChartView::pointerMovedTo(QPointF point)
{
    if (!m_chart)
        return;
    if (m_hover.mouseMoved(*m_chart, chartGeometry(), point))
        update();
    showCursor();
}

void QVTReportPieChartView::showCursor()
{
    if (m_hover.showsPointingHand())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void QVTReportPieChartView::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer moved: the mouse is in use again.
    if (event->position() != m_lastPointer && m_showsKeys) {
        m_showsKeys = false;
        update();
    }
    m_lastPointer = event->position();
    pointerMovedTo(event->position());
}

void QVTReportPieChartView::enterEvent(QEnterEvent *event)
{
    pointerMovedTo(event->position());
}

void QVTReportPieChartView::leaveEvent(QEvent *)
{
    if (m_hover.mouseExited())
        update();
    showCursor();
}

void QVTReportPieChartView::mousePressEvent(QMouseEvent *event)
{
    // The mouse reason keeps focusInEvent from choosing a first slice. A chart that already has
    // the focus gets no such event, so m_showsKeys is cleared here as well.
    setFocus(Qt::MouseFocusReason);
    m_showsKeys = false;
    // The keys go on from a slice that was clicked.
    const quint64 slice = chartGeometry().indexForPoint(event->position());
    if (slice != QVTReportNotFound && opens(slice)) {
        m_keySlice = slice;
        update();
    }
}

void QVTReportPieChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_chart)
        return;
    if (m_hover.mouseUp(*m_chart, chartGeometry(), event->position(), this))
        update();
    // The click may have changed what is lit, so the cursor is brought in line without waiting for
    // the next move.
    showCursor();
}
