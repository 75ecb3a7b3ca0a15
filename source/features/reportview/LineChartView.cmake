# The line chart's view: the indicator dragged along the points, the detail boxes.
target_sources(mirvo_reportview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartView.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineChartView.cpp
)
mirvo_add_test(reportview_line_chart_view_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLineChartViewTests.cpp
  LIBRARIES mirvo_reportview Qt6::Test)
if(TARGET reportview_line_chart_view_tests)
  target_compile_definitions(reportview_line_chart_view_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_line_chart_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
    ${CMAKE_CURRENT_LIST_DIR}/core/tests)
endif()
