# Investment report data: the summary, holdings, return, capital gains,
# income and security detail tables, the account overview page, and their
# shipped layouts; and the tax report, which embeds the investment summary.
set(_investments ${CMAKE_CURRENT_LIST_DIR}/investments)
target_include_directories(mirvo_reportview_core PUBLIC ${_investments})
target_sources(mirvo_reportview_core PRIVATE
  ${_investments}/QVTInvestmentReportDataSources.h
  ${_investments}/QVTInvestmentReportInfos.h ${_investments}/QVTInvestmentReportInfos.cpp
  ${_investments}/QVTInvestmentReportFormat.h ${_investments}/QVTInvestmentReportFormat.cpp
  ${_investments}/QVTInvestmentReportTableRows.h
  ${_investments}/QVTSecurityReportTableData.h ${_investments}/QVTSecurityReportTableData.cpp
  ${_investments}/QVTROISummaryReportTableData.h ${_investments}/QVTROISummaryReportTableData.cpp
  ${_investments}/QVTCapitalGainsReportTableData.h ${_investments}/QVTCapitalGainsReportTableData.cpp
  ${_investments}/QVTSecurityIncomeReportTableData.h ${_investments}/QVTSecurityIncomeReportTableData.cpp
  ${_investments}/QVTSecurityDetailReportData.h ${_investments}/QVTSecurityDetailReportData.cpp
  ${_investments}/QVTInvestmentReportData.h ${_investments}/QVTInvestmentReportData.cpp
  ${_investments}/QVTInvestmentReportTypes.h ${_investments}/QVTInvestmentReportTypes.cpp
  ${_investments}/QVTProtfolioReport.h ${_investments}/QVTProtfolioReport.cpp
  ${_investments}/QVTUSTaxReportData.h ${_investments}/QVTUSTaxReportData.cpp
)
qt_add_resources(mirvo_reportview_core investment_report_layouts PREFIX "/reportlayouts"
  BASE ${_investments}/layouts
  FILES ${_investments}/layouts/investment_report_layout.xml
        ${_investments}/layouts/securities_layout.xml
        ${_investments}/layouts/roi_detail_layout.xml
        ${_investments}/layouts/capital_gains_layout.xml
        ${_investments}/layouts/security_income_detail_layout.xml
        ${_investments}/layouts/security_detail_layout.xml
        ${_investments}/layouts/account_overview_report_layout.xml
        ${_investments}/layouts/ustax_layout.xml)
# Each file keeps its own helpers and row alias.
set_source_files_properties(
  ${_investments}/QVTInvestmentReportInfos.cpp ${_investments}/QVTInvestmentReportFormat.cpp
  ${_investments}/QVTSecurityReportTableData.cpp ${_investments}/QVTROISummaryReportTableData.cpp
  ${_investments}/QVTCapitalGainsReportTableData.cpp ${_investments}/QVTSecurityIncomeReportTableData.cpp
  ${_investments}/QVTSecurityDetailReportData.cpp ${_investments}/QVTInvestmentReportData.cpp
  ${_investments}/QVTInvestmentReportTypes.cpp ${_investments}/QVTProtfolioReport.cpp
  ${_investments}/QVTUSTaxReportData.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

mirvo_add_test(reportview_investment_report_tests QT_MAIN
  SOURCES ${_investments}/tests/InvestmentReportFixture.h ${_investments}/tests/InvestmentReportDataTests.cpp
  LIBRARIES mirvo_reportview_core mirvo_uikit mirvo_translations)
if(TARGET reportview_investment_report_tests)
  target_include_directories(reportview_investment_report_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()

# The tax report compared with `ledger` on the imported household book.
mirvo_add_test(reportview_us_tax_report_tests QT_MAIN
  SOURCES ${_investments}/tests/USTaxReportTests.cpp
  LIBRARIES mirvo_reportview_core mirvo_import)
if(TARGET reportview_us_tax_report_tests)
  target_include_directories(reportview_us_tax_report_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests
    ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_compile_definitions(reportview_us_tax_report_tests PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
