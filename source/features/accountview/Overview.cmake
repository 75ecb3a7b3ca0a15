# The account overview: a report page about the account, laid out and
# printed by the report engine.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverview.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountOverview.cpp
)
target_link_libraries(mirvo_accountview PUBLIC mirvo_reportview)

mirvo_add_test(accountview_overview_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/OverviewTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_overview_tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
  target_link_libraries(accountview_overview_tests PRIVATE PkgConfig::POPPLER_QT6)
  target_include_directories(accountview_overview_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(accountview_overview_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
