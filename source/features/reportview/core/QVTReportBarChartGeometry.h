#pragma once

#include "QVTReportAxis.h"
#include "QVTReportLegendPrimitive.h"
#include "QVTReportTitlePrimitive.h"

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QVTReportBarChart;

// Where everything of a bar chart goes in bounds of a given size (y grows
// downwards): the value labels on the left, the title on top, the legend at
// the bottom, the bars in the body between, and the slanted group labels in
// the 50 points under it. It takes what it shows from the chart once, so
// drawing and hit testing ask the data source nothing.
//
// A body without room or an axis without a range has no plot: no bar,
// grid line or hit, so no division by zero reaches a coordinate.
class QVTReportBarChartGeometry
{
public:
    static constexpr qreal kAxisLabelGap = 5;
    static constexpr qreal kGroupLabelSpace = 50;

    // A label measured and shaped once, drawn as often as needed.
    struct Label
    {
        QList<QGlyphRun> glyphs;
        QColor color;
        QSizeF size;
    };

    QVTReportBarChartGeometry(QVTReportBarChart &chart, QSizeF bounds);

    QSizeF bounds() const { return m_bounds; }
    const QVTReportAxis &axis() const { return m_axis; }
    quint64 groupCount() const { return m_groupCount; }
    quint64 itemCount() const { return m_itemCount; }
    // 0 for an index out of range or a value that is not finite.
    double valueForItem(quint64 item, quint64 group) const;
    QColor colorForItem(quint64 item) const;

    // The widest value label and the gap after it.
    qreal yAxisLabelWidth() const { return m_yAxisLabelWidth; }
    const QVTReportTitlePrimitive &title() const { return m_title; }
    qreal titleHeight() const { return m_title.titleSize().height(); }
    const std::optional<QVTReportLegendPrimitive> &legend() const { return m_legend; }
    qreal legendHeight() const { return m_legend ? m_legend->legendSize().height() : 0; }
    QRectF chartBodyFrame() const { return m_body; }
    // Bars and the gaps around them share the body's width equally.
    qreal slotWidth() const { return m_slot; }
    bool hasPlot() const { return m_hasPlot; }

    // x from which bar g takes one slot.
    qreal barLeft(quint64 group) const;
    // The segment of one item, stacked from zero with the items before it
    // of the same sign; empty for a value of 0 and without a plot.
    QRectF barFrameForGroup(quint64 group, quint64 item) const;
    // Every item's segment of a group, in one walk.
    std::vector<QRectF> segmentFrames(quint64 group) const;
    // Where the line of the group's net value runs.
    qreal netValueY(quint64 group) const;

    struct GridLine
    {
        qreal y = 0;
        bool origin = false;
    };
    // One line per step index 0 to stepCount; none without a plot.
    std::vector<GridLine> gridLines() const;
    const std::vector<Label> &stepLabels() const { return m_stepLabels; }
    const std::vector<QString> &stepLabelTexts() const { return m_stepLabelTexts; }
    const std::vector<Label> &groupLabels() const { return m_groupLabels; }

    // The bar under a point of the body, edges included; not found between
    // bars, outside the body and past the first or last bar.
    quint64 groupIndexForPoint(QPointF point) const;
    // The last item of the group whose segment holds the point.
    quint64 itemIndexForPoint(QPointF point, quint64 group) const;

private:
    qreal bodyBottom() const { return m_body.y() + m_body.height(); }
    double scaled(double value) const { return m_axis.scaledValue(value); }

    QSizeF m_bounds;
    QVTReportAxis m_axis;
    quint64 m_groupCount = 0;
    quint64 m_itemCount = 0;
    std::vector<double> m_values; // group-major
    std::vector<QColor> m_colors;
    std::vector<QString> m_stepLabelTexts;
    std::vector<Label> m_stepLabels;
    std::vector<Label> m_groupLabels;
    qreal m_yAxisLabelWidth = 0;
    QVTReportTitlePrimitive m_title;
    std::optional<QVTReportLegendPrimitive> m_legend;
    QRectF m_body;
    qreal m_slot = 0;
    bool m_hasPlot = false;
};
