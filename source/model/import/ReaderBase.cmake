# What every reader of bank files shares: the text of a file in its detected
# encoding, dates read strictly by one format, and the records left out.
target_sources(mirvo_import PRIVATE
  readers/QVTImportProblem.h
  readers/QVTImportTextReader.h readers/QVTImportTextReader.cpp
  readers/QVTImportDateReader.h readers/QVTImportDateReader.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_reader_base_tests QT_MAIN
    SOURCES tests/ImportReaderBaseTests.cpp
    LIBRARIES mirvo_import)
endif()
