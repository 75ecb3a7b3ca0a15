# The tabbed import review window: a tab per review, each the pane of one
# review with the account's register and the pending items.
target_sources(mirvo_feature_import PRIVATE
  review/ImportController.h review/ImportController.cpp
  review/MultiViewImportController.h review/MultiViewImportController.cpp
  review/QVTDocumentImportWindows.h review/QVTDocumentImportWindows.cpp
  review/QVTImportRuleQuestionSheet.h review/QVTImportRuleQuestionSheet.cpp
  review/QVTImportNewAccountSheet.h review/QVTImportNewAccountSheet.cpp
)
target_link_libraries(mirvo_feature_import PUBLIC mirvo_import_core mirvo_accountview)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_review_window_tests WIDGETS_MAIN
    SOURCES tests/ImportReviewWindowTests.cpp
    LIBRARIES mirvo_feature_import Qt6::Test mirvo_sqlite)
  if(TARGET import_review_window_tests)
    target_include_directories(import_review_window_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/import/core/tests)
    target_compile_definitions(import_review_window_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_file_tabs_tests WIDGETS_MAIN
    SOURCES tests/ImportFileTabsTests.cpp
    LIBRARIES mirvo_feature_import Qt6::Test mirvo_sqlite)
  if(TARGET import_file_tabs_tests)
    target_include_directories(import_file_tabs_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/import/core/tests)
    target_compile_definitions(import_file_tabs_tests PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
endif()
if(MIRVO_BUILD_TESTS)
  mirvo_add_test(import_windows_hook_tests WIDGETS_MAIN
    SOURCES tests/ImportWindowsHookTests.cpp
    LIBRARIES mirvo_feature_import mirvo_mainwindow Qt6::Test)
  if(TARGET import_windows_hook_tests)
    target_include_directories(import_windows_hook_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
    target_compile_definitions(import_windows_hook_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
