# Dates to text and back through ICU: styles, patterns, locales, time zones.
target_sources(mirvo_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DateFormatter.h ${CMAKE_CURRENT_LIST_DIR}/DateFormatter.cpp
)
mirvo_add_test(platform_dateformat_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/platform/tests/DateFormatterTests.cpp
  LIBRARIES mirvo_platform)
