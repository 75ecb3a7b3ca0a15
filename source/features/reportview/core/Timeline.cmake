# The expense timeline, the daily balance forecast and the category detail
# listing: their data, tables and drill-downs, with their shipped layouts.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseTableCategoryInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseTableDataReportTableManager.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseTableReportLineItemSubreportData.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTExpenseTableReportLineItemSubreportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTForecastedAccountInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTForecastReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTForecastReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTForecastReportLineItemTableData.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTForecastReportLineItemTableData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryDetailInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryDetailReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryDetailReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryReportAccounts.h ${CMAKE_CURRENT_LIST_DIR}/QVTCategoryReportAccounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTimelineReportTypes.h ${CMAKE_CURRENT_LIST_DIR}/QVTTimelineReportTypes.cpp
)
# Its row alias and column names are its own, as the expense table's are.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/QVTCategoryDetailReportData.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
qt_add_resources(mirvo_reportview_core timeline_report_layouts PREFIX "/reportlayouts"
  BASE ${CMAKE_CURRENT_LIST_DIR}/layouts/timeline
  FILES ${CMAKE_CURRENT_LIST_DIR}/layouts/timeline/expense_table_report_layout.xml
        ${CMAKE_CURRENT_LIST_DIR}/layouts/timeline/forecast_layout.xml
        ${CMAKE_CURRENT_LIST_DIR}/layouts/timeline/category_detail.xml)

mirvo_add_test(reportview_timeline_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ExpenseTimelineTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/ForecastReportTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/CategoryDetailReportTests.cpp
  LIBRARIES mirvo_reportview_core)
if(TARGET reportview_timeline_tests)
  target_include_directories(reportview_timeline_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()

# Compared with `ledger` on the household book imported from its QIF file.
mirvo_add_test(reportview_timeline_ledger_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TimelineLedgerTests.cpp
  LIBRARIES mirvo_reportview_core mirvo_import)
if(TARGET reportview_timeline_ledger_tests)
  target_include_directories(reportview_timeline_ledger_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(reportview_timeline_ledger_tests PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
