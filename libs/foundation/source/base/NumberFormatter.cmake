# The number formatter of amount fields: arithmetic typed into a field,
# the percent formatter that forgives a missing "%", stored decimal rules.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFNumberFormatter.h ${CMAKE_CURRENT_LIST_DIR}/QVTFNumberFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFNumberFormatterOperator.h ${CMAKE_CURRENT_LIST_DIR}/QVTFNumberFormatterOperator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFPercentNumberFormatter.h ${CMAKE_CURRENT_LIST_DIR}/QVTFPercentNumberFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFDecimalNumberHandler.h ${CMAKE_CURRENT_LIST_DIR}/QVTFDecimalNumberHandler.cpp
)
mirvo_add_test(foundation_numberformatter_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/NumberFormatterTests.cpp
  LIBRARIES mirvo_foundation)
