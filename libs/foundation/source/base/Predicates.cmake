# The name-equality predicate of lookups by name, code or symbol.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFPredicateUtilities.h ${CMAKE_CURRENT_LIST_DIR}/QVTFPredicateUtilities.cpp
)
mirvo_add_test(foundation_predicate_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/PredicateUtilitiesTests.cpp
  LIBRARIES mirvo_foundation)
