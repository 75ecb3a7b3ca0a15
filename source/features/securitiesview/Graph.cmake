# The price graph on Qt Widgets: the graph, its ruler and the scroll area
# that holds both.
set(MIRVO_SECURITIESVIEW_GRAPH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraph.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphRulerView.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphRulerView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphScrollArea.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphScrollArea.cpp
)
target_sources(mirvo_securitiesview PRIVATE ${MIRVO_SECURITIESVIEW_GRAPH_SOURCES})
