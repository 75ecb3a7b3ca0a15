# The report view, the report editor windows and the new-report assistant's pages.
target_sources(mirvo_reportview PRIVATE
  QVTReportPagePlaceholderView.h QVTReportPagePlaceholderView.cpp
  QVTReportPagesPrintOperation.h QVTReportPagesPrintOperation.cpp
  QVTReportViewController.h QVTReportViewController.cpp
  QVTReportDateOptionPopUpButton.h QVTReportDateOptionPopUpButton.cpp
  QVTReportEditorWindowController.h QVTReportEditorWindowController.cpp
  QVTNewReportAssistantStepViewController.h QVTNewReportAssistantStepViewController.cpp
)
target_link_libraries(mirvo_reportview PUBLIC mirvo_document mirvo_feature_editors mirvo_feature_assistant)

mirvo_add_test(reportview_view_tests WIDGETS_MAIN
  SOURCES tests/ReportViewControllerTests.cpp tests/ReportEditorWindowTests.cpp tests/NewReportAssistantWindowTests.cpp
  LIBRARIES mirvo_reportview Qt6::Test)
if(TARGET reportview_view_tests)
  target_compile_definitions(reportview_view_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
                             ${PROJECT_SOURCE_DIR}/source/model/tests ${CMAKE_CURRENT_LIST_DIR}/core/tests)
  qt_add_resources(reportview_view_tests reportview_view_test_layouts PREFIX "/reportlayouts"
    BASE ${CMAKE_CURRENT_LIST_DIR}/core/tests/layouts FILES ${CMAKE_CURRENT_LIST_DIR}/core/tests/layouts/test_layout.xml)
endif()

# Reports reached as a person reaches them: the application's document
# window with its menus, and PDFs read back with poppler.
mirvo_add_test(reportview_window_road_tests WIDGETS_MAIN
  SOURCES tests/ReportWindowRoadTests.cpp
  LIBRARIES mirvo_app_controllers Qt6::Test)
if(TARGET reportview_window_road_tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
  target_link_libraries(reportview_window_road_tests PRIVATE PkgConfig::POPPLER_QT6)
  target_compile_definitions(reportview_window_road_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_window_road_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests
                             ${PROJECT_SOURCE_DIR}/source/document/tests ${CMAKE_CURRENT_LIST_DIR}/core)
endif()
