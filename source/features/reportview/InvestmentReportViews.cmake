# The investment reports shown in the paged report view, grabbed to images.
mirvo_add_test(reportview_investment_views_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/InvestmentReportViewTests.cpp
  LIBRARIES mirvo_reportview Qt6::Test)
if(TARGET reportview_investment_views_tests)
  target_compile_definitions(reportview_investment_views_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_investment_views_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
    ${PROJECT_SOURCE_DIR}/source/model/tests ${CMAKE_CURRENT_LIST_DIR}/core/investments/tests)
endif()
