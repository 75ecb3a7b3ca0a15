#pragma once

#include <memory>

class QWidget;
class QVTReportLayoutInfo;
class QVTReportObject;

// The view of one laid-out chart piece: a bar or pie chart view sized to the
// piece and drawn from its geometry; none for a piece of any other object.
// The object must outlive the view.
QWidget *newReportChartViewForLayoutInfo(QVTReportObject &object, const std::shared_ptr<QVTReportLayoutInfo> &piece,
                                         QWidget *parent = nullptr);
