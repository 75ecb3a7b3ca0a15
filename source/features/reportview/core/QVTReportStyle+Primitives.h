#pragma once

#include "QVTReportLegendPrimitive.h"
#include "QVTReportStyle.h"
#include "QVTReportTitlePrimitive.h"

// Titles and legends already dressed in their role of a style.

// The chart title's face at its size, colour, alignment and line limit.
QVTReportTitlePrimitive newChartTitlePrimitive(const QVTReportStyle &style);
// The same from the table title's role.
QVTReportTitlePrimitive newTableTitlePrimitive(const QVTReportStyle &style);
// The chart legend's face at its size and text colour, with square swatches
// (a pie chart makes them round itself).
QVTReportLegendPrimitive newLegendPrimitive(const QVTReportStyle &style);
