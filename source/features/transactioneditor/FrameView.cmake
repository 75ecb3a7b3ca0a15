# Sources and tests of the editor's frame view, its controls and details.
target_sources(mirvo_transactioneditor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorTextFieldCell.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorTextFieldCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorAutoCompleteTextFieldCell.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorAutoCompleteTextFieldCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorCompletionSource.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorCompletionSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorPopUpButton.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorPopUpButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorAdjustDetailsView.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorAdjustDetailsView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSuppressedLineItemView.h ${CMAKE_CURRENT_LIST_DIR}/QVTSuppressedLineItemView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTDetailsLineItemScrollView.h ${CMAKE_CURRENT_LIST_DIR}/QVTDetailsLineItemScrollView.cpp
)
# The completing fields are the UI kit's; the controls need moc.
target_link_libraries(mirvo_transactioneditor PUBLIC mirvo_uikit)
set_target_properties(mirvo_transactioneditor PROPERTIES AUTOMOC ON)

mirvo_add_test(transactioneditor_frameview_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FrameViewTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/FrameViewControlsTests.cpp
  LIBRARIES mirvo_transactioneditor mirvo_document Qt6::Test)
if(TARGET transactioneditor_frameview_tests)
  target_include_directories(transactioneditor_frameview_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests
    ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(transactioneditor_frameview_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
