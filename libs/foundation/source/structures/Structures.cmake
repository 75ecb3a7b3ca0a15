# The value axis, the non-retaining collections and the progress items.
target_sources(mirvo_foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTFMathematicalAxis.h ${CMAKE_CURRENT_LIST_DIR}/QVTFMathematicalAxis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFNonretainingMutableCollection.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTFNonretainingMutableMap.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTFProgressItem.h ${CMAKE_CURRENT_LIST_DIR}/QVTFProgressItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTFProgressIndicator.h ${CMAKE_CURRENT_LIST_DIR}/QVTFProgressIndicator.cpp
)

mirvo_add_test(foundation_value_axis_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/ValueAxisTests.cpp
  LIBRARIES mirvo_foundation)
mirvo_add_test(foundation_collections_tests
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/CollectionsTests.cpp
  LIBRARIES mirvo_foundation)
mirvo_add_test(foundation_progress_item_tests QT_MAIN
  SOURCES ${PROJECT_SOURCE_DIR}/libs/foundation/tests/ProgressItemTests.cpp
  LIBRARIES mirvo_foundation)
