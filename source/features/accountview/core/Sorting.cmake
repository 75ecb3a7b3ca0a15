# The register's nineteen sort orders, the sort state that header clicks,
# menu commands and saved view states drive, the arranging of the rows and
# the scroll overlay's text.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSortOrders.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSortOrders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableSorting.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableSorting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemPrefetch.h ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemPrefetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterRowArranger.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterRowArranger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterOverlayText.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterOverlayText.cpp
)

mirvo_add_test(accountview_sorting_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SortingTests.cpp
  LIBRARIES mirvo_accountview_core)
if(TARGET accountview_sorting_tests)
  target_include_directories(accountview_sorting_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
