# Tables and charts: the report objects of tabular and graphic regions, the
# protocols of the data classes that fill them, and the value axis.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportNotFound.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportAxis.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTableCellRange.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTableDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTable.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChart.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChart.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChart.cpp
)

# The loading pattern of report data classes: one account per turn of the
# event loop.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPassRun.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPassRun.cpp
)
mirvo_add_test(reportview_core_pass_run_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportPassRunTests.cpp
  LIBRARIES mirvo_reportview_core)

# Which data class and shipped layout show each report type.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportDataTypes.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportDataTypes.cpp
)

# Report tables and the paged layout of report regions onto paper: page
# geometry, the layout pass, page drawing and PDF output.
include(${CMAKE_CURRENT_LIST_DIR}/Pages.cmake)
