# The editor's split lines in its details table: the binder between the
# split lines and the frame view, and its tests in the register.
target_sources(mirvo_transactioneditor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorDetailsBinder.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorDetailsBinder.cpp
)

mirvo_add_test(transactioneditor_detailsbinder_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DetailsBinderTests.cpp
  LIBRARIES mirvo_transactioneditor mirvo_accountview Qt6::Test)
if(TARGET transactioneditor_detailsbinder_tests)
  target_include_directories(transactioneditor_detailsbinder_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/accountview/tests
    ${PROJECT_SOURCE_DIR}/source/document/tests)
  target_compile_definitions(transactioneditor_detailsbinder_tests PRIVATE
    MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
