# The schedule confirmation sheet: due reminders as register rows, posted,
# skipped or printed as checks.
target_sources(mirvo_feature_transactiontemplates PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTScheduledTransactionsConfirmationWindowController.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTScheduledTransactionsConfirmationWindowController.cpp)
target_link_libraries(mirvo_feature_transactiontemplates PUBLIC mirvo_transactiontemplates_core mirvo_accountview)
target_link_libraries(mirvo_feature_transactiontemplates PUBLIC mirvo_feature_checkprinting) # printing checks of due payments

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(transactiontemplates_confirmation_sheet_tests WIDGETS_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleConfirmationSheetTests.cpp
    LIBRARIES mirvo_feature_transactiontemplates Qt6::Test)
  if(TARGET transactiontemplates_confirmation_sheet_tests)
    target_include_directories(transactiontemplates_confirmation_sheet_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${CMAKE_CURRENT_LIST_DIR}/core/tests)
    target_compile_definitions(transactiontemplates_confirmation_sheet_tests PRIVATE
      MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    # check printing: the printed checks are read back
    pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
    target_link_libraries(transactiontemplates_confirmation_sheet_tests PRIVATE PkgConfig::POPPLER_QT6)
  endif()
endif()
