# The paged report view, the views of its pieces, and printing.
target_sources(mirvo_reportview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieceView.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPieceView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportKeyFocus.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportKeyFocus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTableView.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportTableView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportMultiPageView.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportMultiPageView.cpp
)

find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
mirvo_add_test(reportview_pages_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportPagesViewTests.cpp
  LIBRARIES mirvo_reportview Qt6::Test Qt6::PrintSupport)
if(TARGET reportview_pages_tests)
  target_compile_definitions(reportview_pages_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_pages_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
                             ${CMAKE_CURRENT_LIST_DIR}/core/tests)
endif()
