# The template list: its filter and search, its sort by header fields, the
# stored sort of each view style and the texts of a row.
target_sources(mirvo_transactiontemplates_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateViewSettings.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateViewSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateTableSort.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateTableSort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateListFilter.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateListFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateListController.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateListController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateRowTexts.h ${CMAKE_CURRENT_LIST_DIR}/QVTTransactionTemplateRowTexts.cpp)

mirvo_add_test(transactiontemplates_list_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateListTests.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/TemplateCoreTestSupport.h
  LIBRARIES mirvo_transactiontemplates_core)
if(TARGET transactiontemplates_list_tests)
  target_include_directories(transactiontemplates_list_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()
