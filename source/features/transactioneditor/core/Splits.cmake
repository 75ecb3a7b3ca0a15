# Sources and tests of the editor's splits part: the split lines shown, the
# line that balances an edit, and the table model over them.
set_property(TARGET mirvo_transactioneditor_core PROPERTY AUTOMOC ON)
target_sources(mirvo_transactioneditor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorDetailsColumns.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorDetailsColumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorSplitLines.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorSplitLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorDetailsModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorDetailsModel.cpp
)

mirvo_add_test(transactioneditor_splits_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SplitTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/SplitBalancingTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/SplitAddRemoveTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/SplitDetailsModelTests.cpp
  LIBRARIES mirvo_transactioneditor_core)
if(TARGET transactioneditor_splits_tests)
  target_include_directories(transactioneditor_splits_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
