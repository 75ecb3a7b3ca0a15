# Reports in day-to-day use through the document window: custom periods
# from New Report…, reloads that keep the page a person drilled down to,
# and the names pages and PDFs carry (read back with poppler).
mirvo_add_test(reportview_in_use_road_tests WIDGETS_MAIN
  SOURCES tests/ReportsInUseRoadTests.cpp
  LIBRARIES mirvo_app_controllers mirvo_test_probe_client Qt6::PrintSupport Qt6::Test)
if(TARGET reportview_in_use_road_tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
  target_link_libraries(reportview_in_use_road_tests PRIVATE PkgConfig::POPPLER_QT6)
  target_compile_definitions(reportview_in_use_road_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
                             MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>")
  # The conformance probe's answers are compared with what the window shows.
  add_dependencies(reportview_in_use_road_tests mirvo-probe)
  target_include_directories(reportview_in_use_road_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
                             ${PROJECT_SOURCE_DIR}/source/document/tests ${PROJECT_SOURCE_DIR}/source/model/tests
                             ${CMAKE_CURRENT_LIST_DIR}/core)
endif()
