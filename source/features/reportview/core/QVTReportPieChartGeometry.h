#pragma once

#include "QVTReportLegendPrimitive.h"
#include "QVTReportTitlePrimitive.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class QVTReportPieChart;

// Where everything of a pie chart goes in bounds of a given size (y grows
// downwards): the pie at the top left with the title and legend beside it,
// or centred under the title with the legend below. Slices follow one
// another clockwise from three o'clock, each in proportion to its value. It
// takes what it shows from the chart once.
//
// Values that add up to 0 or less, or a pie without room, give no slice
// and no hit.
class QVTReportPieChartGeometry
{
public:
    static constexpr qreal kPieInset = 2;

    struct Slice
    {
        double startAngle = 0; // degrees
        double endAngle = 0;
        QPainterPath path;
    };

    QVTReportPieChartGeometry(QVTReportPieChart &chart, QSizeF bounds, qreal chartDiameter, bool layoutHorizontal);

    QSizeF bounds() const { return m_bounds; }
    qreal chartDiameter() const { return m_chartDiameter; }
    bool layoutHorizontal() const { return m_layoutHorizontal; }
    const QVTReportTitlePrimitive &title() const { return m_title; }
    const QVTReportLegendPrimitive &legend() const { return m_legend; }
    qreal titleHeight() const { return m_title.titleSize().height(); }
    qreal legendHeight() const { return m_legend.legendSize().height(); }
    QRectF chartFrame() const { return m_chartFrame; }
    QPointF titleOrigin() const;
    QPointF legendOrigin() const;

    const std::vector<Slice> &slices() const { return m_slices; }
    QColor colorForSlice(quint64 slice) const;

    quint64 sliceIndexForPoint(QPointF point) const;
    quint64 legendIndexForPoint(QPointF point) const;
    // The slice under the point, else the legend entry under it.
    quint64 indexForPoint(QPointF point) const;

private:
    QSizeF m_bounds;
    qreal m_chartDiameter = 0;
    bool m_layoutHorizontal = false;
    QVTReportTitlePrimitive m_title;
    QVTReportLegendPrimitive m_legend;
    QRectF m_chartFrame;
    QList<QColor> m_colors;
    std::vector<Slice> m_slices;
};
