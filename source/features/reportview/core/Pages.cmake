# Tables over pages and the paging of a layout's regions, without widgets.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTableLayoutInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTMultiPageGeometry.h ${CMAKE_CURRENT_LIST_DIR}/QVTMultiPageGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPaginator.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPaginator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportPagePainter.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportPagePainter.cpp
)
mirvo_add_test(reportview_table_core_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportTableTests.cpp
  LIBRARIES mirvo_reportview_core Qt6::Gui)
mirvo_add_test(reportview_pages_core_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportPagesTests.cpp
  LIBRARIES mirvo_reportview_core Qt6::Gui)
