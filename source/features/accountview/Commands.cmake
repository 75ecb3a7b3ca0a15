# The account view's menu commands, the register's own commands and its
# context menu, all travelling the responder chain.
target_sources(mirvo_accountview PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTResponderView.h ${CMAKE_CURRENT_LIST_DIR}/QVTResponderView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTResponderMenus.h ${CMAKE_CURRENT_LIST_DIR}/QVTResponderMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountCommands.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterCommands.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterContextMenu.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterContextMenu.cpp
)
# Its action names and helpers are file-local twins of the account commands'.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/QVTRegisterCommands.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

mirvo_add_test(accountview_commands_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RowsTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/CommandsTestSupport.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/AccountCommandsTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/RegisterCommandsTests.cpp
  LIBRARIES mirvo_accountview Qt6::Test)
if(TARGET accountview_commands_tests)
  target_include_directories(accountview_commands_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tests ${PROJECT_SOURCE_DIR}/source/model/tests
    ${PROJECT_SOURCE_DIR}/source/features/transactioneditor/tests)
  target_compile_definitions(accountview_commands_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
