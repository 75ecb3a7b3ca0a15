# The register's drag source and drop target, and the receipts it takes.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterDragAndDrop.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterDragAndDrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTNeatReceiptsUtility.h ${CMAKE_CURRENT_LIST_DIR}/QVTNeatReceiptsUtility.cpp
)
# Receipts are read and inserted by the import's receipt reader.
target_link_libraries(mirvo_accountview PUBLIC mirvo_import)

mirvo_add_test(accountview_dnd_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RegisterDragAndDropTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_dnd_tests)
  target_include_directories(accountview_dnd_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests
    ${PROJECT_SOURCE_DIR}/source/model/import/receipts/tests)
  target_compile_definitions(accountview_dnd_tests PRIVATE MIRVO_DND_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
