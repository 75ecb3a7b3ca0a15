#pragma once

class QPainter;
class QVTReportLineChart;
class QVTReportLineChartGeometry;
class QVTReportLineChartIndicator;

// Draws a line chart in the coordinates of its view (y downwards): the plot,
// the band behind the indicator, the value grid and labels, the title,
// legend and point labels, the step lines, then the indicator and its
// detail boxes. One drawing for the screen, printing and PDF.
namespace QVTReportLineChartPainter {

// Without an indicator, or one not on the plot, no band, marker or boxes.
void draw(QPainter &painter, QVTReportLineChart &chart, const QVTReportLineChartGeometry &geometry,
          QVTReportLineChartIndicator *indicator);

} // namespace QVTReportLineChartPainter
