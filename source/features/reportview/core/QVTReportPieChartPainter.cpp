/*
 * Paints a pie chart from its finished geometry, in the order title, pie, legend. The pie takes
 * one of three forms, depending on whether there are no slices, one or several. Lit slices get an
 * outline on top of the fills, and the same indexes mark the legend entries. The painter's state
 * is saved at the start and restored at the end, so the caller gets it back unchanged.
 */
#include "QVTReportPieChartPainter.h"

#include "QVTReportPieChartGeometry.h"

#include <QPaintEngine>
#include <QPainter>

void drawReportPieChart(QPainter &painter, const QVTReportPieChartGeometry &geometry,
                        const std::optional<QSet<quint64>> &activeSlices)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    geometry.title().drawTitleAtPoint(painter, geometry.titleOrigin());

    const auto isActive = [&](std::size_t slice) { return activeSlices && activeSlices->contains(slice); };
    const auto &slices = geometry.slices();
    const QRectF oval = geometry.chartFrame().adjusted(QVTReportPieChartGeometry::kPieInset,
                                                       QVTReportPieChartGeometry::kPieInset,
                                                       -QVTReportPieChartGeometry::kPieInset,
                                                       -QVTReportPieChartGeometry::kPieInset);
    // Centred on the edge, a pen 2 wide reaches 1 outwards, which stays within the inset of 2
    // around the pie.
    const QPen outline(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (slices.empty()) {
        if (oval.width() > 0 && oval.height() > 0) {
            QPen dashed(Qt::black, 1, Qt::CustomDashLine);
            // Dash lengths count in pen widths; at width 1 this is 4 drawn and 4 left out.
            dashed.setDashPattern({4, 4});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(oval);
        }
    } else if (slices.size() == 1) {
        // A lone slice is drawn as a full ellipse because its path also runs through the centre,
        // and outlining that would show a radius line.
        painter.setPen(Qt::NoPen);
        painter.setBrush(geometry.colorForSlice(0));
        painter.drawEllipse(oval);
        if (isActive(0)) {
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(oval);
        }
    } else {
        painter.save();
        // Darkening where neighbours meet keeps their seam from showing the
        // page through the smoothed edges.
        if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::BlendModes))
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.setPen(Qt::NoPen);
        for (std::size_t slice = 0; slice < slices.size(); ++slice) {
            painter.setBrush(geometry.colorForSlice(slice));
            painter.drawPath(slices[slice].path);
        }
        // Ends the multiply mode before the outlines and the legend are drawn, which are meant to
        // be painted normally.
        painter.restore();
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        // A separate pass after all the fills, so that no neighbour's fill covers part of an
        // outline.
        for (std::size_t slice = 0; slice < slices.size(); ++slice) {
            if (isActive(slice))
                painter.drawPath(slices[slice].path);
        }
    }

    // A copy, because marking the active entries changes the legend and the geometry is shared and
    // constant.
    QVTReportLegendPrimitive legend = geometry.legend();
    QSet<qint64> lit;
    if (activeSlices) {
        for (quint64 slice : *activeSlices)
            lit.insert(qint64(slice));
    }
    legend.setActiveLegends(lit);
    legend.drawLegendAtPoint(painter, geometry.legendOrigin());
    painter.restore();
}
