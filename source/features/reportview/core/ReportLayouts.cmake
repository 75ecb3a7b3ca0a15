# Layout files: the reader and the tree of regions it makes. A library of
# their own, needing only the XML reader and the model's texts: the layout
# fuzzer links just this, so its sanitized build never compiles the engine.
add_library(mirvo_report_layout STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLayout.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportObjectRegion.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportObjectRegion.cpp
)
target_include_directories(mirvo_report_layout PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mirvo_report_layout PUBLIC mirvo_platform_xml mirvo_model)
target_link_libraries(mirvo_reportview_core PUBLIC mirvo_report_layout)

mirvo_add_test(reportview_core_layout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLayoutTests.cpp
  LIBRARIES mirvo_reportview_core)
