# Reconciliation: the reconcile aspect with its statement list and register,
# and the new-statement sheet.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTStatementListModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTStatementListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTStatementGradientScrollView.h ${CMAKE_CURRENT_LIST_DIR}/QVTStatementGradientScrollView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTStatementGradientView.h ${CMAKE_CURRENT_LIST_DIR}/QVTStatementGradientView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTStatementItemDelegate.h ${CMAKE_CURRENT_LIST_DIR}/QVTStatementItemDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReconcileTransactionTableViewController.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTNewStatementWindowController.h ${CMAKE_CURRENT_LIST_DIR}/QVTNewStatementWindowController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionReconcileViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionReconcileViewController.cpp
)

mirvo_add_test(accountview_reconcile_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReconcileTests.cpp
  LIBRARIES mirvo_accountview mirvo_mainwindow Qt6::Test)
if(TARGET accountview_reconcile_tests)
  target_compile_definitions(accountview_reconcile_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(accountview_reconcile_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests
    ${PROJECT_SOURCE_DIR}/source/document/tests)
endif()
