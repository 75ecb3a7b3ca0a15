# Loans: the arithmetic of payoff schedules and level payments, the terms
# kept beside a loan account, the loans feature that splits each scheduled
# payment, and the helper that builds the payment template. Part of the
# model: every document package registers the loans feature.
set(_loans ${CMAKE_CURRENT_LIST_DIR})
target_sources(mirvo_model PRIVATE
  ${_loans}/QVTLoanPaymentInfo.h
  ${_loans}/QVTLoanArithmetic.h ${_loans}/QVTLoanArithmetic.cpp
  ${_loans}/QVTLoanInfoProtocol.h ${_loans}/QVTLoanInfoProtocol.cpp
  ${_loans}/QVTLoanInfo.h ${_loans}/QVTLoanInfo.cpp
  ${_loans}/QVTRevolvingCreditInfo.h ${_loans}/QVTRevolvingCreditInfo.cpp
  ${_loans}/QVTPrimaryAccountLoanInfo.h ${_loans}/QVTPrimaryAccountLoanInfo.cpp
  ${_loans}/QVTLoanDetails.h ${_loans}/QVTLoanDetails.cpp
  ${_loans}/QVTLoanFeaturePackage.h ${_loans}/QVTLoanFeaturePackage.cpp
  ${_loans}/QVTLoanScheduleMatchTemplateSetupController.h ${_loans}/QVTLoanScheduleMatchTemplateSetupController.cpp
)
target_include_directories(mirvo_model PUBLIC ${_loans})
