mirvo_add_test(categories_core_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CategoryOutlineContentTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/CategoryTreeEditingTests.cpp
  LIBRARIES mirvo_categories_core)
if(TARGET categories_core_tests)
  target_include_directories(categories_core_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()

mirvo_add_test(categories_view_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CategoriesViewTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/CategoryCommandsViewTests.cpp
  LIBRARIES mirvo_categories Qt6::Test)
if(TARGET categories_view_tests)
  target_compile_definitions(categories_view_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(categories_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests)
endif()

# In a real document's main window.
mirvo_add_test(categories_window_tests WIDGETS_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CategoriesWindowTests.cpp
  LIBRARIES mirvo_categories mirvo_mainwindow Qt6::Test)
if(TARGET categories_window_tests)
  target_compile_definitions(categories_window_tests PRIVATE MIRVO_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  target_include_directories(categories_window_tests PRIVATE ${PROJECT_SOURCE_DIR}/source/document/tests)
endif()
