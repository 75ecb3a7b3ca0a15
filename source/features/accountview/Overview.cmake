# The account overview: a printable page with the account's name and
# balance, from the overview's figures (core/QVTAccountOverviewFigures).
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core/QVTAccountOverviewFigures.h ${CMAKE_CURRENT_LIST_DIR}/core/QVTAccountOverviewFigures.cpp
)

target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverviewPageView.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverviewPageView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverviewPrintOperation.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverviewPrintOperation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverview.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverview.cpp
)

mirvo_add_test(accountview_overview_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/OverviewTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_overview_tests)
  target_include_directories(accountview_overview_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(accountview_overview_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
