# The price graph on Qt Widgets: the graph, its ruler and the scroll area
# that holds both.
set(MIRVO_SECURITIESVIEW_GRAPH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraph.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphRulerView.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphRulerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphScrollArea.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphScrollArea.cpp
)
target_sources(mirvo_securitiesview PRIVATE ${MIRVO_SECURITIESVIEW_GRAPH_SOURCES})

mirvo_add_test(securitiesview_graph_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HiLoCloseGraphWidgetTests.cpp
  LIBRARIES mirvo_securitiesview Qt6::Test
  LABELS investment-windows)
if(TARGET securitiesview_graph_tests)
  target_compile_definitions(securitiesview_graph_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(securitiesview_graph_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/core/tests ${PROJECT_SOURCE_DIR}/libs/uikit/tests)
endif()
