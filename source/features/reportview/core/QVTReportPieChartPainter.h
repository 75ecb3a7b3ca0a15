#pragma once

#include <QSet>

#include <optional>

class QPainter;
class QVTReportPieChartGeometry;

// Draws a pie chart with its top left at the painter's origin: the title,
// the slices (a dashed circle when there are none), the outline of the lit
// slices and the legend with their entries underlined.
void drawReportPieChart(QPainter &painter, const QVTReportPieChartGeometry &geometry,
                        const std::optional<QSet<quint64>> &activeSlices);
