#include "QVTReportBarChart.h"

QVTReportBarChart::QVTReportBarChart(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportBarChart::~QVTReportBarChart() = default;
