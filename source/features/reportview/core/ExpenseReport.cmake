# The income and expense report: its data, its details and the embedded
# table of category totals, and the loading of data classes that embed others.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportContainerLoad.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportContainerLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineItemQuery.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLineItemQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseTableReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseTableReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportSummaryInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportSubreportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportSubreportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportLineItemSubreportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseReportLineItemSubreportData.cpp
)
qt_add_resources(mirvo_reportview_core expense_report_layouts PREFIX "/reportlayouts"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources/layouts
  FILES ${CMAKE_CURRENT_LIST_DIR}/resources/layouts/expense_report_layout.xml)

mirvo_add_test(reportview_expense_report_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ExpenseReportDataTests.cpp
  LIBRARIES mirvo_reportview_core)
if(TARGET reportview_expense_report_tests)
  target_include_directories(reportview_expense_report_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()

# Compared with `ledger` on the household book imported from its QIF file.
mirvo_add_test(reportview_expense_report_ledger_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ExpenseReportLedgerTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/ReportReadPathTests.cpp
  LIBRARIES mirvo_reportview_core mirvo_import)
if(TARGET reportview_expense_report_ledger_tests)
  target_include_directories(reportview_expense_report_ledger_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(reportview_expense_report_ledger_tests PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

mirvo_add_test(reportview_core_container_load_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportContainerLoadTests.cpp
  LIBRARIES mirvo_reportview_core)
