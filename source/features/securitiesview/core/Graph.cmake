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
  ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphPriceValues.h ${CMAKE_CURRENT_LIST_DIR}/QVTHiLoCloseGraphPriceValues.cpp
)
target_sources(mirvo_securitiesview_core PRIVATE ${MIRVO_SECURITIESVIEW_CORE_GRAPH_SOURCES})

mirvo_add_test(securitiesview_graph_core_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HiLoCloseGraphModelTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/HiLoCloseGraphPriceValuesTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/HiLoCloseGraphTestSupport.h
  LIBRARIES mirvo_securitiesview_core
  LABELS investment-windows)
if(TARGET securitiesview_graph_core_tests)
  target_include_directories(securitiesview_graph_core_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tests ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
