# The loan setup sheet without its window: a loan's terms edited in a
# scratch pad, the payoff preview, the rate adjustment and what OK writes.
target_sources(mirvo_transactiontemplates_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLoanSetup.h ${CMAKE_CURRENT_LIST_DIR}/QVTLoanSetup.cpp)

mirvo_add_test(transactiontemplates_loan_setup_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LoanSetupTests.cpp
  LIBRARIES mirvo_transactiontemplates_core)
if(TARGET transactiontemplates_loan_setup_tests)
  target_include_directories(transactiontemplates_loan_setup_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/loans/tests)
endif()
