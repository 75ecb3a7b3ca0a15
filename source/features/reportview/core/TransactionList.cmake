# The transaction list that ends every drill-down, and the one place that
# registers the cash-flow report types.
target_link_libraries(mirvo_reportview_core PUBLIC mirvo_accountview_core)
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemTableDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemTableData.h ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemTableData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCashFlowReportTypes.h ${CMAKE_CURRENT_LIST_DIR}/QVTCashFlowReportTypes.cpp
)
qt_add_resources(mirvo_reportview_core transaction_list_layouts PREFIX "/reportlayouts"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources/layouts
  FILES ${CMAKE_CURRENT_LIST_DIR}/resources/layouts/transactions_layout.xml)
mirvo_add_test(reportview_core_transaction_list_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LineItemTableDataTests.cpp
  LIBRARIES mirvo_reportview_core)
if(TARGET reportview_core_transaction_list_tests)
  target_include_directories(reportview_core_transaction_list_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
