# The editor's pop-ups, cleared button, enabling and layout flags, bound
# to the field rules, and their tests in the register.
target_sources(mirvo_transactioneditor PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorControlsBinder.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorControlsBinder.cpp
)

mirvo_add_test(transactioneditor_controlsbinder_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ControlsBinderTests.cpp
  LIBRARIES mirvo_transactioneditor mirvo_accountview Qt6::Test)
if(TARGET transactioneditor_controlsbinder_tests)
  target_include_directories(transactioneditor_controlsbinder_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/accountview/tests)
endif()
