# The cover flow of an account's transactions with its running-balance
# graph (drawn by the graphs feature's cover flow and position graph), and
# the delete warning it shares with the register.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core/QVTLineItemCoverFlow.h ${CMAKE_CURRENT_LIST_DIR}/core/QVTLineItemCoverFlow.cpp
)

target_link_libraries(mirvo_accountview PUBLIC mirvo_graphs)
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionDeletionWarning.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionDeletionWarning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionCoverFlowViewController.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionCoverFlowViewController.cpp
)

mirvo_add_test(accountview_coverflow_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CoverFlowTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_coverflow_tests)
  target_include_directories(accountview_coverflow_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(accountview_coverflow_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
