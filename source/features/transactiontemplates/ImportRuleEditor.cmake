# The import-rule editor: one box of conditions per rule of a template.
target_sources(mirvo_feature_transactiontemplates PRIVATE
  QVTImportMatchTemplateCollectionViewItem.h QVTImportMatchTemplateCollectionViewItem.cpp
  QVTImportMatchTemplateEditorWindowController.h QVTImportMatchTemplateEditorWindowController.cpp
)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_rule_editor_tests WIDGETS_MAIN
    SOURCES tests/ImportRuleEditorTests.cpp
    LIBRARIES mirvo_feature_transactiontemplates Qt6::Test)
  if(TARGET import_rule_editor_tests)
    target_include_directories(import_rule_editor_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/editors/tests)
    target_compile_definitions(import_rule_editor_tests PRIVATE
      MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
