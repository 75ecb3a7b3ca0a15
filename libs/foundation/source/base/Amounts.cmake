# Amounts: sign and zero tests, negation, the lenient reading of amount text
# and amount text in the user's locale.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFNSDecimalNumber_Utils.h ${CMAKE_CURRENT_LIST_DIR}/QVTFNSDecimalNumber_Utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XNSDecimalNumber.h ${CMAKE_CURRENT_LIST_DIR}/XNSDecimalNumber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTLocalizedNumberFormatter.h ${CMAKE_CURRENT_LIST_DIR}/QVTLocalizedNumberFormatter.cpp
)
mirvo_add_test(foundation_amount_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/AmountTests.cpp
  LIBRARIES mirvo_foundation mirvo_test_numbers)
