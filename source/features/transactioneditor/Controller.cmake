# Tests of the editor's controller: the begin-editing gate with its
# warnings, commit, discard and the save-changes question, in the register.
mirvo_add_test(transactioneditor_controller_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ControllerTests.cpp
  LIBRARIES mirvo_transactioneditor mirvo_accountview Qt6::Test)
if(TARGET transactioneditor_controller_tests)
  target_include_directories(transactioneditor_controller_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/accountview/tests)
endif()
