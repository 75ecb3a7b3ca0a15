# Text helpers: unique ids, CSV rows, SGML to XML, XML entities, character
# sets, currency rounding.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/StringUtils.h ${CMAKE_CURRENT_LIST_DIR}/StringUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVScanner.h ${CMAKE_CURRENT_LIST_DIR}/CSVScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SGMLConversion.h ${CMAKE_CURRENT_LIST_DIR}/SGMLConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XMLEntities.h ${CMAKE_CURRENT_LIST_DIR}/XMLEntities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurrencyRounding.h ${CMAKE_CURRENT_LIST_DIR}/CurrencyRounding.cpp
)
mirvo_add_test(foundation_string_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/StringTests.cpp
  LIBRARIES mirvo_foundation)
