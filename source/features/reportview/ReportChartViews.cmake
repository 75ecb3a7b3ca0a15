# Bar and pie chart views: the charts on screen, following the pointer.
target_sources(mirvo_reportview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartView.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportBarChartView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartView.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieChartView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportChartViews.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportChartViews.cpp
)
mirvo_add_test(reportview_chart_view_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportChartViewTests.cpp
  LIBRARIES mirvo_reportview Qt6::Test)
if(TARGET reportview_chart_view_tests)
  target_compile_definitions(reportview_chart_view_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_chart_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
                             ${CMAKE_CURRENT_LIST_DIR}/core/tests)
endif()
