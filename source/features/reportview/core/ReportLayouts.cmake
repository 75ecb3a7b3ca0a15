# Layout files: the reader and the tree of regions it makes.
target_link_libraries(mirvo_reportview_core PUBLIC mirvo_platform_xml)
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLayout.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportObjectRegion.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportObjectRegion.cpp
)

mirvo_add_test(reportview_core_layout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLayoutTests.cpp
  LIBRARIES mirvo_reportview_core)
