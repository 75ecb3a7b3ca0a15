# The schedule editor: one box per schedule of a template, over the
# headless session of the template library.
target_sources(mirvo_feature_transactiontemplates PRIVATE
  QVTScheduleBox.h QVTScheduleBox.cpp
  QVTScheduleMatchTemplateCollectionViewItem.h QVTScheduleMatchTemplateCollectionViewItem.cpp
  QVTScheduleMatchTemplateEditorWindowController.h QVTScheduleMatchTemplateEditorWindowController.cpp
)
target_link_libraries(mirvo_feature_transactiontemplates PUBLIC mirvo_transactiontemplates_core)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(transactiontemplates_schedule_editor_window_tests WIDGETS_MAIN
    SOURCES tests/ScheduleEditorWindowTests.cpp
    LIBRARIES mirvo_feature_transactiontemplates Qt6::Test)
  if(TARGET transactiontemplates_schedule_editor_window_tests)
    target_include_directories(transactiontemplates_schedule_editor_window_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/features/editors/tests)
    target_compile_definitions(transactiontemplates_schedule_editor_window_tests PRIVATE
      MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
