# Routing files into importing: the reader by extension, the text encodings
# tried, and CSV rows turned into import dictionaries.
target_sources(mirvo_import PRIVATE
  routing/QVTImportFileRoute.h routing/QVTImportFileRoute.cpp
  routing/QVTCSVAmountForm.h routing/QVTCSVAmountForm.cpp
  routing/QVTCSVImportConverter.h routing/QVTCSVImportConverter.cpp
  routing/QVTQIFRegisterRouting.h routing/QVTQIFRegisterRouting.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_routing_tests QT_MAIN
    SOURCES tests/ImportFileRouteTests.cpp tests/CSVImportConverterTests.cpp tests/QIFRegisterRoutingTests.cpp
    LIBRARIES mirvo_import mirvo_test_numbers)
  target_include_directories(import_routing_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
