# Text comparison that ignores case, diacritics or width; character sets;
# conversion between bytes and text in named encodings. All through ICU.
target_sources(mirvo_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TextFolding.h ${CMAKE_CURRENT_LIST_DIR}/TextFolding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextEncoding.h ${CMAKE_CURRENT_LIST_DIR}/TextEncoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CharacterSet.h ${CMAKE_CURRENT_LIST_DIR}/CharacterSet.cpp
)
mirvo_add_test(platform_textfolding_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/platform/tests/TextFoldingTests.cpp
  LIBRARIES mirvo_platform)
