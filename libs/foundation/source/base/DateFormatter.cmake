# The lenient date formatter of imports and date fields, and ISO 8601 dates.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFDateFormatter.h ${CMAKE_CURRENT_LIST_DIR}/QVTFDateFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFISO8601.h ${CMAKE_CURRENT_LIST_DIR}/QVTFISO8601.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XNSDate.h ${CMAKE_CURRENT_LIST_DIR}/XNSDate.cpp
)
mirvo_add_test(foundation_dateformatter_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/DateFormatterTests.cpp
  LIBRARIES mirvo_foundation)
