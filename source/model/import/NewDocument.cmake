# A whole QIF file into a new document, and the review's services it uses.
target_sources(mirvo_import PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/newdocument/ImportControllerServices.h ${CMAKE_CURRENT_LIST_DIR}/newdocument/ImportControllerServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/newdocument/QVTQIFImportOperation.h ${CMAKE_CURRENT_LIST_DIR}/newdocument/QVTQIFImportOperation.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_newdocument_tests QT_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/newdocument/tests/QIFImportOperationTests.cpp
    LIBRARIES mirvo_import)
  target_include_directories(import_newdocument_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests
    ${CMAKE_CURRENT_LIST_DIR}/newdocument)
endif()
