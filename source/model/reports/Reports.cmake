# Reports: the stored report definitions, their feature package, the
# parameters the report data classes ask of them, and the calendar arithmetic
# of report periods and intervals.
set(_reports ${CMAKE_CURRENT_LIST_DIR})

# Report intervals: unit names, labels, the division of a period and the
# dates of its intervals.
target_sources(mirvo_model PRIVATE
  ${_reports}/QVTReportUtilities.h ${_reports}/QVTReportUtilities.cpp
)
mirvo_add_test(model_report_utilities_tests QT_MAIN
  SOURCES ${_reports}/../tests/ReportUtilitiesTests.cpp
  LIBRARIES mirvo_model)

# Report definitions and their feature package.
target_sources(mirvo_model PRIVATE
  ${_reports}/QVTReportsModel.h ${_reports}/QVTReportsModel.cpp
  ${_reports}/QVTReportDateRule.h ${_reports}/QVTReportDateRule.cpp
  ${_reports}/QVTReportDataSources.h
  ${_reports}/QVTReport.h ${_reports}/QVTReport.cpp
  ${_reports}/QVTReportAccountItem.h ${_reports}/QVTReportCategoryItem.h ${_reports}/QVTReportItems.cpp
  ${_reports}/QVTReportsFeaturePackage.h ${_reports}/QVTReportsFeaturePackage.cpp
  ${_reports}/QVTReportRowsCache.h ${_reports}/QVTReportRowsCache.cpp
)

mirvo_add_test(model_report_tests QT_MAIN
  SOURCES ${_reports}/../tests/ReportTests.cpp
          ${_reports}/../tests/LedgerTestSupport.h ${_reports}/../tests/PackageTestSupport.h
  LIBRARIES mirvo_model)
