# Sources and tests of the editor's session part: the scratch-pad copy, its
# commit and the begin-editing warning.
target_sources(mirvo_transactioneditor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorWarning.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorWarning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorSession.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionEditorSession.cpp)

mirvo_add_test(transactioneditor_session_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SessionTests.cpp
  LIBRARIES mirvo_transactioneditor_core)
if(TARGET transactioneditor_session_tests)
  target_include_directories(transactioneditor_session_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
