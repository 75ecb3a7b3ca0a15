# The new-account assistant's own steps without windows: name and type, the
# opening balance and commit, positions and cost basis, loans and the
# statement files of the web import.
target_sources(mirvo_feature_newaccount_core PRIVATE
  QVTNewAccountNameTypeController.h QVTNewAccountNameTypeController.cpp
  QVTNewAccountFinishedController.h QVTNewAccountFinishedController.cpp
  QVTNewAccountInvestmentPositionFixup.h QVTNewAccountInvestmentPositionFixup.cpp
  QVTNewAccountPositions.h QVTNewAccountPositions.cpp
  QVTNewAccountCostBasisController.h QVTNewAccountCostBasisController.cpp
  QVTNewAccountLoanSettingsController.h QVTNewAccountLoanSettingsController.cpp
  QVTNewAccountLoanScheduledPaymentController.h QVTNewAccountLoanScheduledPaymentController.cpp
  QVTNewAccountStatementFile.h QVTNewAccountStatementFile.cpp
  QVTNewAccountDownloadedItems.h QVTNewAccountDownloadedItems.cpp
)
target_link_libraries(mirvo_feature_newaccount_core PUBLIC mirvo_loans mirvo_import_core)

mirvo_add_test(feature_newaccount_rules_tests QT_MAIN
  SOURCES tests/NewAccountRulesTests.cpp
  LIBRARIES mirvo_feature_newaccount_core)
if(TARGET feature_newaccount_rules_tests)
  target_include_directories(feature_newaccount_rules_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
  target_compile_definitions(feature_newaccount_rules_tests PRIVATE MIRVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
