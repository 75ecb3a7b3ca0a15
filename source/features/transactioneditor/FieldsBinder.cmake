# The editor's text fields bound to the line item: loading, writing back,
# completion, payee autofill, name entries with their sheets, and keys.
target_sources(mirvo_transactioneditor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorFieldsBinder.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorFieldsBinder.cpp)
target_link_libraries(mirvo_transactioneditor PUBLIC mirvo_feature_editors)

mirvo_add_test(transactioneditor_fieldsbinder_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FieldsBinderTests.cpp
  LIBRARIES mirvo_transactioneditor mirvo_accountview Qt6::Test)
if(TARGET transactioneditor_fieldsbinder_tests)
  target_include_directories(transactioneditor_fieldsbinder_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/accountview/tests)
endif()
