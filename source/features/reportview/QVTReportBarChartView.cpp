#include "QVTReportBarChartView.h"

#include "QVTReportBarChart.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartPainter.h"

#include <QMouseEvent>
#include <QPainter>

QVTReportBarChartView::QVTReportBarChartView(QVTReportBarChart *chart, QWidget *parent)
    : QVTReportBarChartView(chart, nullptr, parent)
{
}

QVTReportBarChartView::QVTReportBarChartView(QVTReportBarChart *chart,
                                             std::shared_ptr<const QVTReportBarChartGeometry> geometry,
                                             QWidget *parent)
    : QWidget(parent), m_chart(chart), m_geometry(std::move(geometry))
{
    setMouseTracking(true);
    if (m_geometry)
        resize(m_geometry->bounds().toSize());
}

QVTReportBarChartView::~QVTReportBarChartView() = default;

void QVTReportBarChartView::setBarChart(QVTReportBarChart *chart)
{
    m_chart = chart;
    m_geometry.reset();
    m_hover = QVTReportBarChartHover();
    showCursor();
    update();
}

const QVTReportBarChartGeometry &QVTReportBarChartView::chartGeometry()
{
    if (!m_geometry || m_geometry->bounds() != QSizeF(size())) {
        static QVTReportBarChart none{QString()};
        m_geometry = std::make_shared<const QVTReportBarChartGeometry>(m_chart ? *m_chart : none, QSizeF(size()));
    }
    return *m_geometry;
}

void QVTReportBarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawReportBarChart(painter, chartGeometry(), m_hover.selection());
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

void QVTReportBarChartView::mouseMoveEvent(QMouseEvent *event)
{
    pointerMovedTo(event->position());
}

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

void QVTReportBarChartView::mousePressEvent(QMouseEvent *)
{
    setFocus(Qt::MouseFocusReason);
}

void QVTReportBarChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_chart)
        return;
    // The data source may push a drill-down that replaces this view.
    if (m_hover.mouseUp(*m_chart, chartGeometry(), event->position(), this))
        update();
}
