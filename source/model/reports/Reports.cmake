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
