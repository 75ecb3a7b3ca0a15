# Reconciliation without a widget: the proposal and the making of a new
# statement, the line items offered for one and the figures of the view.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTNewStatementAttributes.h ${CMAKE_CURRENT_LIST_DIR}/QVTNewStatementAttributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReconcileLineItems.h ${CMAKE_CURRENT_LIST_DIR}/QVTReconcileLineItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTStatementReconcile.h ${CMAKE_CURRENT_LIST_DIR}/QVTStatementReconcile.cpp
)

mirvo_add_test(accountview_reconcile_core_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReconcileCoreTests.cpp
  LIBRARIES mirvo_accountview_core)
if(TARGET accountview_reconcile_core_tests)
  target_include_directories(accountview_reconcile_core_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
