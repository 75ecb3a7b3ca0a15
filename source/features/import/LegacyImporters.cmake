# The document's import of one-line bank text, the older CSV importer window,
# the document's answer to the older readers and the import open panel's
# accessory switch.
target_sources(mirvo_feature_import PRIVATE
  entrypoints/QVTTCFImport.h entrypoints/QVTTCFImport.cpp
  legacy/CSVUtilities.h legacy/CSVUtilities.cpp
  legacy/QVTOlderReadersAnswer.h legacy/QVTOlderReadersAnswer.cpp
  legacy/QVTImportOpenPanelAccessoryViewController.h legacy/QVTImportOpenPanelAccessoryViewController.cpp)

mirvo_add_test(import_legacy_window_tests WIDGETS_MAIN
  SOURCES tests/LegacyImporterWindowTests.cpp tests/TCFImportEntryTests.cpp
  LIBRARIES mirvo_feature_import mirvo_mainwindow Qt6::Test)
if(TARGET import_legacy_window_tests)
  target_include_directories(import_legacy_window_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(import_legacy_window_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
