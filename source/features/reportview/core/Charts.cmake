# Bar and pie charts: where their parts go, what the pointer lights up and
# how they are drawn, without a widget.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartSelection.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartGeometry.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartLayoutInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartPainter.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartHover.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartHover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartGeometry.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartLayoutInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartPainter.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartHover.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartHover.cpp
)
mirvo_add_test(reportview_charts_core_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportChartFixtures.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportAxisTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportBarChartTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportPieChartTests.cpp
  LIBRARIES mirvo_reportview_core Qt6::Gui)
