# The document's import entry points: the Import… command and panel, files
# handed over by path, the alerts, and the readers' answers to the review.
target_sources(mirvo_feature_import PRIVATE
  entrypoints/QVTDocumentImporter.h entrypoints/QVTDocumentImporter.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_entry_point_tests WIDGETS_MAIN
    SOURCES tests/DocumentImporterTests.cpp
    LIBRARIES mirvo_feature_import mirvo_mainwindow Qt6::Test)
  target_include_directories(import_entry_point_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(import_entry_point_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()

# qif: the QIF reader joined to the entry points, its date sheet, and the
# alert listing the records a reader left out.
target_sources(mirvo_feature_import PRIVATE
  entrypoints/QVTQIFImport.h entrypoints/QVTQIFImport.cpp
  entrypoints/QVTImportProblemsAlert.h entrypoints/QVTImportProblemsAlert.cpp
  qif/QIFDateFormatSheet.h qif/QIFDateFormatSheet.cpp
  qif/QIFDateFormatChoiceSheet.h qif/QIFDateFormatChoiceSheet.cpp)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_qif_entry_tests WIDGETS_MAIN
    SOURCES tests/QIFImportEntryTests.cpp
    LIBRARIES mirvo_feature_import mirvo_mainwindow Qt6::Test)
  target_include_directories(import_qif_entry_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(import_qif_entry_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()

# qfx: QFX and OFX statement files read by the online-banking parser, a file
# of one account taking the road of its download.
target_sources(mirvo_feature_import PRIVATE
  entrypoints/QVTQFXImport.h entrypoints/QVTQFXImport.cpp)
target_link_libraries(mirvo_feature_import PUBLIC mirvo_onlinebanking)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_qfx_entry_tests WIDGETS_MAIN
    SOURCES tests/QFXImportEntryTests.cpp
    LIBRARIES mirvo_feature_import Qt6::Test)
  target_include_directories(import_qfx_entry_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(import_qfx_entry_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
if(MIRVO_BUILD_TESTS)
  # The probe's import.file against the Import… command's road.
  mirvo_add_test(import_file_road_comparison_tests WIDGETS_MAIN
    SOURCES tests/ImportFileRoadComparisonTests.cpp
    LIBRARIES mirvo_feature_import mirvo_mainwindow mirvo_test_probe_client Qt6::Test)
  if(TARGET import_file_road_comparison_tests)
    target_include_directories(import_file_road_comparison_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/document/tests)
    target_compile_definitions(import_file_road_comparison_tests PRIVATE MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>"
      MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    add_dependencies(import_file_road_comparison_tests mirvo-probe)
  endif()
endif()
