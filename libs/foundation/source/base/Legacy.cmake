# Older conveniences kept for the imports and sync: change notices, string
# tests and conversions, lookups by identifier, index sets.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ObjectUtils.h ${CMAKE_CURRENT_LIST_DIR}/ObjectUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringUtilities.h ${CMAKE_CURRENT_LIST_DIR}/StringUtilities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArrayIndexSet.h ${CMAKE_CURRENT_LIST_DIR}/ArrayIndexSet.cpp
)
mirvo_add_test(foundation_legacy_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/LegacyTests.cpp
  LIBRARIES mirvo_foundation)
