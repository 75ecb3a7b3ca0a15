#pragma once

#include "QVTReportBarChartSelection.h"

class QPainter;
class QVTReportBarChartGeometry;

// Draws a bar chart with its top left at the painter's origin: grid and
// value labels, the stacked segments, the line through the net values, the
// slanted group labels, the outline of the selection, the title and legend.
void drawReportBarChart(QPainter &painter, const QVTReportBarChartGeometry &geometry,
                        const QVTReportBarChartSelection &selection);
