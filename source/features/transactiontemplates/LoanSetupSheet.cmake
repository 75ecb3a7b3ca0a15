# The loan setup sheet: a loan's terms, balance and scheduled payment with
# the payoff preview and the rate adjustment.
target_sources(mirvo_feature_transactiontemplates PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLoanSetupWindowController.h ${CMAKE_CURRENT_LIST_DIR}/QVTLoanSetupWindowController.cpp)

if(MIRVO_BUILD_TESTS)
  mirvo_add_test(transactiontemplates_loan_setup_sheet_tests WIDGETS_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LoanSetupSheetTests.cpp
    LIBRARIES mirvo_feature_transactiontemplates mirvo_test_probe_client Qt6::Test)
  if(TARGET transactiontemplates_loan_setup_sheet_tests)
    target_include_directories(transactiontemplates_loan_setup_sheet_tests PRIVATE
      ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/loans/tests)
    # The conformance probe answers the same input as the sheet, to compare.
    target_compile_definitions(transactiontemplates_loan_setup_sheet_tests PRIVATE
      MIRVO_DEFAULT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
      MIRVO_PROBE_BINARY="$<TARGET_FILE:mirvo-probe>")
    add_dependencies(transactiontemplates_loan_setup_sheet_tests mirvo-probe)
  endif()
endif()
