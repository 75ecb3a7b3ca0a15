# The price graph's rules without a widget: its data source and delegate
# interfaces, the copied data, selection, hit rules and what each redraw
# draws.
set(MIRVO_SECURITIESVIEW_CORE_GRAPH_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseDataPoint.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphSectionInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphDataSource.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphDelegate.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphHost.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphModel.cpp
)
target_sources(mirvo_securitiesview_core PRIVATE ${MIRVO_SECURITIESVIEW_CORE_GRAPH_SOURCES})
