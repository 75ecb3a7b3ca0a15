# Import dictionaries and the transactions made from them.
target_sources(mirvo_import PRIVATE
  QVTImportDictionaryKeys.h
  QVTImportCachedAccounts.h QVTImportCachedAccounts.cpp
  QVTImportLogging.h QVTImportLogging.cpp
  QVTPrimaryAccountImport.h QVTPrimaryAccountImport.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_dictionary_tests QT_MAIN
    SOURCES tests/ImportInsertionTests.cpp
    LIBRARIES mirvo_import mirvo_test_numbers)
  target_include_directories(import_dictionary_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
