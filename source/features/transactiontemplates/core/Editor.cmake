# The in-place template editor without its widgets: the policy check, the
# scratch-pad copy with its commit and balancing, and category completion.
target_sources(mirvo_transactiontemplates_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateEditSession.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateEditSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTemplateCategoryCompletion.h ${CMAKE_CURRENT_LIST_DIR}/QVTTemplateCategoryCompletion.cpp)
# The matching of completion names is the transaction editor's.
target_link_libraries(mirvo_transactiontemplates_core PUBLIC mirvo_transactioneditor_core)

mirvo_add_test(transactiontemplates_editor_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateEditorTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateCoreTestSupport.h
  LIBRARIES mirvo_transactiontemplates_core)
if(TARGET transactiontemplates_editor_tests)
  target_include_directories(transactiontemplates_editor_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
