# The operation that inserts a list of import dictionaries off the main thread.
target_sources(mirvo_import PRIVATE
  QVTImportLineItemsOperation.h QVTImportLineItemsOperation.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_operation_tests QT_MAIN
    SOURCES tests/ImportOperationTests.cpp
    LIBRARIES mirvo_import)
  target_include_directories(import_operation_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
