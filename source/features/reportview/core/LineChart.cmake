# The line chart: its data source, the object, its geometry and drawing,
# the indicator with its detail boxes, and the slanted point labels.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartValue.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportHorizontalAxisLabelPrimitive.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportHorizontalAxisLabelPrimitive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChart.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartGeometry.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartViewDetailInfo.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartViewDetailInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartIndicator.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartIndicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartPainter.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartPainter.cpp
)
mirvo_add_test(reportview_line_chart_core_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLineChartTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLineChartIndicatorTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLineChartFixture.h
  LIBRARIES mirvo_reportview_core Qt6::Gui)
