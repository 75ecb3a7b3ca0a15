# The importer sheets' base and the importing-rules sheet with its command.
target_sources(mirvo_feature_import PRIVATE
  settings/ImportUtilities.h settings/ImportUtilities.cpp
  settings/ImportAttributes.h settings/ImportAttributes.cpp
  settings/ImportAttributesCommand.h settings/ImportAttributesCommand.cpp)

mirvo_add_test(import_attributes_sheet_tests WIDGETS_MAIN
  SOURCES tests/ImportAttributesSheetTests.cpp
  LIBRARIES mirvo_feature_import mirvo_mainwindow Qt6::Test)
if(TARGET import_attributes_sheet_tests)
  target_include_directories(import_attributes_sheet_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(import_attributes_sheet_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
