# The coordinator: drill-down history, loading, report objects, page headers
# and footers. It is a QObject for its navigation signals.
set_property(TARGET mirvo_reportview_core PROPERTY AUTOMOC ON)
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportCoordinator.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportCoordinator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportCoordinatorDataLoading.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportCoordinatorDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportCoordinatorLayoutRecord.h
)

mirvo_add_test(reportview_core_coordinator_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportCoordinatorTests.cpp
  LIBRARIES mirvo_reportview_core)
