# The register's nineteen sort orders and the sort state that header clicks,
# menu commands and saved view states drive.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSortOrders.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSortOrders.cpp
)
