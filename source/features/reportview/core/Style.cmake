# The report style: the faces, colours and row heights of every role, the
# asset and liability palettes, and the titles and legends that charts and
# tables share.
target_sources(mirvo_reportview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTextAlignment.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportColorList.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportColorList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTWrappedAttributedString.h ${CMAKE_CURRENT_LIST_DIR}/QVTWrappedAttributedString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportTitlePrimitive.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportTitlePrimitive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLegendGeometry.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLegendGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportLegendPrimitive.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportLegendPrimitive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTReportStyle+Primitives.h ${CMAKE_CURRENT_LIST_DIR}/QVTReportStyle+Primitives.cpp
)

# The palettes: one colour a line, a key and #rrggbb.
qt_add_resources(mirvo_reportview_core reportview_palettes
  PREFIX "/reportview"
  BASE ${CMAKE_CURRENT_LIST_DIR}/resources
  FILES ${CMAKE_CURRENT_LIST_DIR}/resources/asset_colors
        ${CMAKE_CURRENT_LIST_DIR}/resources/liability_colors)

mirvo_add_test(reportview_core_style_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportStyleTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportColorListTests.cpp
  LIBRARIES mirvo_reportview_core)

mirvo_add_test(reportview_core_legend_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportLegendTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReportTitleTests.cpp
  LIBRARIES mirvo_reportview_core)
if(TARGET reportview_core_legend_tests)
  target_compile_definitions(reportview_core_legend_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(reportview_core_legend_tests PRIVATE ${PROJECT_SOURCE_DIR}/libs/uikit/tests)
endif()
