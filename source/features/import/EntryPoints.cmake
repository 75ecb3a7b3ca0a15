# The document's import entry points: the Import… command and panel, files
# handed over by path, the alerts, and the readers' answers to the review.
target_sources(mirvo_feature_import PRIVATE
  entrypoints/QVTDocumentImporter.h entrypoints/QVTDocumentImporter.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_entry_point_tests WIDGETS_MAIN
    SOURCES tests/DocumentImporterTests.cpp
    LIBRARIES mirvo_feature_import Qt6::Test)
  target_include_directories(import_entry_point_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(import_entry_point_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
