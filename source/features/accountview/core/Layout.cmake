# Where each field of a register entry sits: the line item's layout style,
# the layout helper, the header segments and the row's grid lines.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemLayoutStyle.h ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemLayoutStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorLayoutHelper.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorLayoutHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableHeaderCell.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableHeaderCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableHeaderClickTracker.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTableHeaderClickTracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterGridLines.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterGridLines.cpp
)

mirvo_add_test(accountview_layout_tests QT_MAIN
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/LayoutHelperTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/HeaderCellTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/GridLineTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LayoutStyleTests.cpp
  LIBRARIES mirvo_accountview_core)
if(TARGET accountview_layout_tests)
  target_include_directories(accountview_layout_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
