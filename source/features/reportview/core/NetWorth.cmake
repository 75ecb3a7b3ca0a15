# The net worth report: its figures over the period, the balance sheet, the
# pies by account type, its report objects and its drill-downs.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthSummaryInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthReportDataObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthReportSubreportData.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthReportTypes.h ${CMAKE_CURRENT_LIST_DIR}/QVTNetWorthReportTypes.cpp
)
qt_add_resources(mirvo_reportview_core net_worth_layouts PREFIX "/reportlayouts"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources/layouts
  FILES ${CMAKE_CURRENT_LIST_DIR}/resources/layouts/networth_report_layout.xml
        ${CMAKE_CURRENT_LIST_DIR}/resources/layouts/balance_sheet_layout.xml)
mirvo_add_test(reportview_core_net_worth_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/NetWorthReportDataTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/NetWorthLedgerTests.cpp
  LIBRARIES mirvo_reportview_core mirvo_import)
if(TARGET reportview_core_net_worth_tests)
  target_include_directories(reportview_core_net_worth_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests
    ${PROJECT_SOURCE_DIR}/source/model/import/newdocument)
  target_compile_definitions(reportview_core_net_worth_tests PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
