# mirvo_add_test(<name> [QT_MAIN | WIDGETS_MAIN] SOURCES <files...> LIBRARIES <targets...>)
#
# QT_MAIN runs the tests under a QCoreApplication (libs/platform/tests/QtTestMain.cpp)
# for tests that need the Qt event loop or a main thread to hand work to.
# WIDGETS_MAIN runs them under a QApplication (libs/uikit/tests/WidgetsTestMain.cpp)
# for tests that make widgets.
# One GoogleTest executable per component, so a component's tests build and
# run without linking every other component's test sources. Tests are
# discovered when ctest runs, not at build time, to keep builds quick.
function(mirvo_add_test name)
  if(NOT MIRVO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT_MAIN;WIDGETS_MAIN" "" "SOURCES;LIBRARIES" ${ARGN})
  if(ARG_WIDGETS_MAIN)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/libs/uikit/tests/WidgetsTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Widgets GTest::gtest)
  elseif(ARG_QT_MAIN)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/libs/platform/tests/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Core GTest::gtest)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    MIRVO_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
