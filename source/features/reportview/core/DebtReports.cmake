# Debt and payee reports: the payee summary, the debt and liability report
# and the payment schedule of one debt, with their shipped layouts.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTextFormat.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportTextFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTPayeeReportTableData.h ${CMAKE_CURRENT_LIST_DIR}/QVTPayeeReportTableData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTLoanPaymentDetailReportDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTLoanPaymentDetailReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTLoanPaymentDetailReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTLiabilityReportLoanSummaryInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTLiabilityReportData.h ${CMAKE_CURRENT_LIST_DIR}/QVTLiabilityReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTDebtReportTypes.h ${CMAKE_CURRENT_LIST_DIR}/QVTDebtReportTypes.cpp
)
qt_add_resources(mirvo_reportview_core debt_report_layouts
  PREFIX "/reportlayouts"
  BASE ${CMAKE_CURRENT_LIST_DIR}/layouts/debts
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/layouts/debts/payee_layout.xml
    ${CMAKE_CURRENT_LIST_DIR}/layouts/debts/loan_payment_detail.xml
    ${CMAKE_CURRENT_LIST_DIR}/layouts/debts/debit_liability_layout.xml
)

mirvo_add_test(reportview_debt_reports_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DebtReportsTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/LiabilityReportTests.cpp
  LIBRARIES mirvo_reportview_core)
if(TARGET reportview_debt_reports_tests)
  target_include_directories(reportview_debt_reports_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
