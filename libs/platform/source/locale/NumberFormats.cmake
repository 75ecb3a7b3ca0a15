# Numbers and amounts to text and back in a locale's conventions, over ICU.
target_sources(mirvo_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NumberFormatter.h ${CMAKE_CURRENT_LIST_DIR}/NumberFormatter.cpp
)
mirvo_add_test(platform_numberformat_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/platform/tests/NumberFormatterTests.cpp
  LIBRARIES mirvo_platform mirvo_test_numbers)
