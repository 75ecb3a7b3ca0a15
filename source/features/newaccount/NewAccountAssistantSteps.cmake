# The new-account assistant's own steps on the assistant sheet and its start.
target_sources(mirvo_feature_newaccount PRIVATE
  QVTNewAccountAssistant.h QVTNewAccountAssistant.cpp
  QVTNewAccountNameTypeSetupViewController.h QVTNewAccountNameTypeSetupViewController.cpp
  QVTNewAccountSetInterestRateViewController.h QVTNewAccountSetInterestRateViewController.cpp
  QVTNewAccountSetBalanceViewController.h QVTNewAccountSetBalanceViewController.cpp
  QVTNewAccountFinishedViewController.h QVTNewAccountFinishedViewController.cpp
  QVTNewAccountTransactionsViewController.h QVTNewAccountTransactionsViewController.cpp
  QVTNewAccountInsertLineItemProgressViewController.h QVTNewAccountInsertLineItemProgressViewController.cpp
  QVTNewAccountStatusViewController.h QVTNewAccountStatusViewController.cpp
  QVTNewAccountEnterCostBasisViewController.h QVTNewAccountEnterCostBasisViewController.cpp
  QVTNewAccountLoanSettingsViewController.h QVTNewAccountLoanSettingsViewController.cpp
  QVTNewAccountLoanScheduledPaymentViewController.h QVTNewAccountLoanScheduledPaymentViewController.cpp
  QVTNewAccountOtherFISetupViewController.h QVTNewAccountOtherFISetupViewController.cpp
  QVTNewAccountWebImportViewController.h QVTNewAccountWebImportViewController.cpp
  QVTNewAccountImportInstructionsViewController.h QVTNewAccountImportInstructionsViewController.cpp
)

# Every step on real documents, grabbed to build/screenshots/assistant-<step>.png.
mirvo_add_test(feature_newaccount_assistant_tests WIDGETS_MAIN
  SOURCES tests/NewAccountAssistantTests.cpp
  LIBRARIES mirvo_feature_newaccount mirvo_test_probe_client Qt6::Test)
if(TARGET feature_newaccount_assistant_tests)
  target_include_directories(feature_newaccount_assistant_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(feature_newaccount_assistant_tests PRIVATE
    MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots" MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>") # the probe answers the same input, to compare
  add_dependencies(feature_newaccount_assistant_tests mirvo-probe)
endif()
