# The securities view: the list with its search, the selected security's
# fields and one day of its prices picked by date, slider or price graph.
target_sources(mirvo_securitiesview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritiesListModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritiesListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritiesViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTSecuritiesViewController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTPortfolioTableModel.h ${CMAKE_CURRENT_LIST_DIR}/QVTPortfolioTableModel.cpp
)
target_link_libraries(mirvo_securitiesview PUBLIC mirvo_document)
# The main window makes this view for the securities row of the source list.
target_link_libraries(mirvo_mainwindow PUBLIC mirvo_securitiesview)

mirvo_add_test(securitiesview_view_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SecuritiesViewTests.cpp
  LIBRARIES mirvo_securitiesview mirvo_mainwindow Qt6::Test
  LABELS investment-windows)
if(TARGET securitiesview_view_tests)
  target_compile_definitions(securitiesview_view_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(securitiesview_view_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/libs/uikit/tests)
  set_target_properties(securitiesview_view_tests PROPERTIES AUTOMOC ON)
endif()

# In a real document's main window.
mirvo_add_test(securitiesview_window_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SecuritiesWindowTests.cpp
  LIBRARIES mirvo_securitiesview mirvo_mainwindow Qt6::Test
  LABELS investment-windows)
if(TARGET securitiesview_window_tests)
  target_compile_definitions(securitiesview_window_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(securitiesview_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
endif()
