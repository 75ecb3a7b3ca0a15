# Sources and tests of the editor's completion part: the completion lists,
# payee autofill and the payee memory.
target_sources(mirvo_transactioneditor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTEditorCompletion.h ${CMAKE_CURRENT_LIST_DIR}/QVTEditorCompletion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTEditorEditedFields.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTPayeeAutofill.h ${CMAKE_CURRENT_LIST_DIR}/QVTPayeeAutofill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTPayeeMemory.h ${CMAKE_CURRENT_LIST_DIR}/QVTPayeeMemory.cpp)

mirvo_add_test(transactioneditor_completion_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CompletionTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/AutofillTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/PayeeMemoryTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/CompletionTestSupport.h
  LIBRARIES mirvo_transactioneditor_core)
if(TARGET transactioneditor_completion_tests)
  target_include_directories(transactioneditor_completion_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
