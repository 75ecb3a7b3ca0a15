# The register table controller, its view and model, and the scroll overlay.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableView.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableOverlayView.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableOverlayView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableViewController.cpp
)

mirvo_add_test(accountview_table_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TransactionTableTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_table_tests)
  target_include_directories(accountview_table_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(accountview_table_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
