#include "QVTReportPieChart.h"

QVTReportPieChart::QVTReportPieChart(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportPieChart::~QVTReportPieChart() = default;
