#include "QVTReportPieChartView.h"

#include "QVTReportPieChart.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartPainter.h"

#include <QMouseEvent>
#include <QPainter>

QVTReportPieChartView::QVTReportPieChartView(QVTReportPieChart *chart, qreal chartDiameter, bool layoutHorizontal,
                                             QWidget *parent)
    : QWidget(parent), m_chart(chart), m_chartDiameter(chartDiameter), m_layoutHorizontal(layoutHorizontal)
{
    setMouseTracking(true);
}

QVTReportPieChartView::QVTReportPieChartView(QVTReportPieChart *chart,
                                             std::shared_ptr<const QVTReportPieChartGeometry> geometry,
                                             QWidget *parent)
    : QVTReportPieChartView(chart, geometry ? geometry->chartDiameter() : 0,
                            geometry && geometry->layoutHorizontal(), parent)
{
    m_geometry = std::move(geometry);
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
    if (!m_geometry || m_geometry->bounds() != QSizeF(size())) {
        static QVTReportPieChart none{QString()};
        m_geometry = std::make_shared<const QVTReportPieChartGeometry>(m_chart ? *m_chart : none, QSizeF(size()),
                                                                       m_chartDiameter, m_layoutHorizontal);
    }
    return *m_geometry;
}

void QVTReportPieChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawReportPieChart(painter, chartGeometry(), m_hover.activeSlices());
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

void QVTReportPieChartView::mousePressEvent(QMouseEvent *)
{
    setFocus(Qt::MouseFocusReason);
}

void QVTReportPieChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_chart)
        return;
    if (m_hover.mouseUp(*m_chart, chartGeometry(), event->position(), this))
        update();
    showCursor();
}
