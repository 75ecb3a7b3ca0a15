#include "QVTReportLineChartView.h"

#include "QVTReportLineChart.h"
#include "QVTReportLineChartPainter.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QVTReportLineChartView::QVTReportLineChartView(QVTReportLineChart &chart, std::shared_ptr<QVTReportLayoutInfo> piece,
                                               QWidget *parent)
    : QWidget(parent), m_chart(chart), m_piece(std::move(piece))
{
    const QSizeF size = m_piece ? m_piece->size() : QSizeF();
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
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
}

void QVTReportLineChartView::resizeEvent(QResizeEvent *event)
{
    m_geometry.reset();
    QWidget::resizeEvent(event);
}

void QVTReportLineChartView::mousePressEvent(QMouseEvent *event)
{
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
    if (shown == m_resizeCursorShown)
        return;
    m_resizeCursorShown = shown;
    if (shown)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}
