# The template list of the main window: its view, table, row cell, header
# and in-place editor, over the headless list and editor of the core.
target_sources(mirvo_feature_transactiontemplates PRIVATE
  QVTTransactionTemplateTableCell.h QVTTransactionTemplateTableCell.cpp
  QVTTransactionTemplateTableHeaderView.h QVTTransactionTemplateTableHeaderView.cpp
  QVTTransactionTemplateEditorView.h QVTTransactionTemplateEditorView.cpp
  QVTTransactionTemplateEditorController.h QVTTransactionTemplateEditorController.cpp
  QVTTransactionTemplateTableView.h QVTTransactionTemplateTableView.cpp
  QVTTransactionTemplateView.h QVTTransactionTemplateView.cpp
  QVTTransactionTemplateViewController.h QVTTransactionTemplateViewController.cpp
)
# The main window's content base class is the document's.
target_link_libraries(mirvo_feature_transactiontemplates PUBLIC mirvo_transactiontemplates_core mirvo_document)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(transactiontemplates_view_tests WIDGETS_MAIN
    SOURCES tests/TemplateViewTests.cpp
    LIBRARIES mirvo_feature_transactiontemplates mirvo_mainwindow mirvo_translations Qt6::Test
    LABELS transactiontemplates_view)
  if(TARGET transactiontemplates_view_tests)
    target_include_directories(transactiontemplates_view_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/transactiontemplates/core/tests)
    target_compile_definitions(transactiontemplates_view_tests PRIVATE
      MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
