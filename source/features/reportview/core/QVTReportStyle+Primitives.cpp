/*
 * Builds title and legend primitives that already carry the fonts, colours and limits a
 * QVTReportStyle sets for their role. Each function asks the style for the role's normal size,
 * then for the font at that size, and copies the remaining attributes over. The text and the width
 * are left unset, so the caller must supply them before measuring or drawing.
 */
#include "QVTReportStyle+Primitives.h"

QVTReportTitlePrimitive newChartTitlePrimitive(const QVTReportStyle &style)
{
    QVTReportTitlePrimitive title;
    title.setTitleFont(style.reportChartTitleFontForSize(style.reportChartTitleFontNormalSize()));
    title.setTitleColor(style.reportChartTitleColor());
    title.setTitleAlignment(style.reportChartTitleAlignment());
    title.setMaxTitleLines(style.reportChartTitleMaxLines());
    return title;
}

QVTReportTitlePrimitive newTableTitlePrimitive(const QVTReportStyle &style)
{
    QVTReportTitlePrimitive title;
    title.setTitleFont(style.reportTableTitleFontForSize(style.reportTableTitleFontNormalSize()));
    title.setTitleColor(style.reportTableTitleTextColor());
    title.setTitleAlignment(style.reportTableTitleAlignment());
    title.setMaxTitleLines(style.reportTableTitleMaxLines());
    return title;
}

QVTReportLegendPrimitive newLegendPrimitive(const QVTReportStyle &style)
{
    QVTReportLegendPrimitive legend;
    legend.setLegendFont(style.reportChartLegendFontForSize(style.reportChartLegendFontNormalSize()));
    legend.setLegendTextColor(style.reportChartLegendTextColor());
    return legend;
}
