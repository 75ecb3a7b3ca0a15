# The expense timeline, category detail and forecast in the report view.
mirvo_add_test(reportview_timeline_view_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TimelineReportViewTests.cpp
  LIBRARIES mirvo_reportview Qt6::Test)
if(TARGET reportview_timeline_view_tests)
  target_compile_definitions(reportview_timeline_view_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_timeline_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
                             ${PROJECT_SOURCE_DIR}/source/model/tests ${CMAKE_CURRENT_LIST_DIR}/core/tests)
endif()
