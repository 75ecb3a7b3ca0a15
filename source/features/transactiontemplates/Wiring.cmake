# The template windows joined: the template editor opens the schedule
# editor, documents show the confirmation sheet, the view follows postings.
if(MIRVO_BUILD_TESTS)
  mirvo_add_test(transactiontemplates_wiring_tests WIDGETS_MAIN
    SOURCES tests/TemplateWiringTests.cpp
    LIBRARIES mirvo_feature_transactiontemplates mirvo_mainwindow Qt6::Test
    LABELS transactiontemplates_wiring)
  if(TARGET transactiontemplates_wiring_tests)
    target_include_directories(transactiontemplates_wiring_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests
      ${PROJECT_SOURCE_DIR}/source/features/transactiontemplates/core/tests
      ${PROJECT_SOURCE_DIR}/source/document/tests)
    target_compile_definitions(transactiontemplates_wiring_tests PRIVATE
      MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
      MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
