target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFLogging.h ${CMAKE_CURRENT_LIST_DIR}/QVTFLogging.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFAssertionHandler.h ${CMAKE_CURRENT_LIST_DIR}/QVTFAssertionHandler.cpp
)

mirvo_add_test(foundation_assertion_tests QT_MAIN
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/AssertionTests.cpp
  LIBRARIES mirvo_foundation)
