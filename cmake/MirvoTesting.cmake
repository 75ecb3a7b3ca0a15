# mirvo_add_test(<name> [QT_MAIN | WIDGETS_MAIN] SOURCES <files...> LIBRARIES <targets...> [LABELS <labels...>]
#                [TEST_PROPERTIES <property> <value>...])
#
# QT_MAIN runs the tests under a QCoreApplication (libs/platform/tests/QtTestMain.cpp)
# for tests that need the Qt event loop or a main thread to hand work to.
# WIDGETS_MAIN runs them under a QApplication (libs/uikit/tests/WidgetsTestMain.cpp)
# for tests that make widgets.
# One GoogleTest executable per component, so a component's tests build and
# run without linking every other component's test sources. Tests are
# discovered when ctest runs, not at build time, to keep builds quick.
#
# A test executable's sources compile in unity batches: they share the heavy
# GoogleTest and Qt headers, which each batch parses once. Sources whose
# file-local helpers share names with a neighbour's stay on their own.
set(MIRVO_TEST_SOURCES_OUTSIDE_UNITY
  StoreUndoTests.cpp StoreRelationshipOrderTests.cpp PredicateSqlTranslatorTests.cpp KeyedArchiveTests.cpp
  HeaderCellTests.cpp TransportFormArchiveTests.cpp RowPaintingTests.cpp)
#
# The two mains are compiled once, into object libraries the tests link.
#
# Every test executable is about one unity batch, so nearly all of its
# compile time is spent parsing GoogleTest and Qt: one precompiled header of
# them serves every test. GCC takes a precompiled header only where each
# macro defined when it was made is defined alike, while macros it never
# read may be added; so it is made with the macros of Qt Core and GoogleTest
# alone (which every test has), and the headers of Qt Gui and Widgets, which read none of their
# modules' macros, come in through include paths without them.
function(mirvo_make_test_precompiled_header)
  add_library(mirvo_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestPrecompiledHeader.cpp)
  target_link_libraries(mirvo_test_pch PRIVATE Qt6::Core GTest::gtest)
  target_include_directories(mirvo_test_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  mirvo_compile_test_sources(mirvo_test_pch)
  target_precompile_headers(mirvo_test_pch PRIVATE
    <gtest/gtest.h>
    <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonObject>
    <QtCore/QList> <QtCore/QObject> <QtCore/QString> <QtCore/QVariant>
    <QtGui/QPainter> <QtWidgets/QWidget>
    <functional> <memory> <optional>)
endfunction()

# The options test sources compile with, which a precompiled header they
# share must have too.
function(mirvo_compile_test_sources target)
  # The test sources themselves at -O1: a third less compile time for code
  # that runs once, while the libraries they test keep the build's -O2 (a
  # later -O wins).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -O1)
  endif()
  # A fixture in an unnamed namespace is sound in its own file; only GCC's
  # view of a unity batch (the file included into another) makes it warn.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Some libraries' flags bring -pthread (and with it _REENTRANT, which the
  # standard headers read): every test compiles with it, so that one
  # precompiled header fits them all.
  target_compile_options(${target} PRIVATE -pthread)
endfunction()

function(mirvo_make_test_main target source)
  add_library(${target} OBJECT ${source})
  target_link_libraries(${target} PUBLIC ${ARGN} GTest::gtest)
  target_compile_definitions(${target} PUBLIC MIRVO_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
endfunction()

function(mirvo_add_test name)
  if(NOT MIRVO_BUILD_TESTS)
    return()
  endif()
  if(NOT TARGET mirvo_test_main_qt)
    mirvo_make_test_precompiled_header()
    mirvo_make_test_main(mirvo_test_main_qt ${PROJECT_SOURCE_DIR}/libs/platform/tests/QtTestMain.cpp Qt6::Core)
    mirvo_make_test_main(mirvo_test_main_widgets ${PROJECT_SOURCE_DIR}/libs/uikit/tests/WidgetsTestMain.cpp
      Qt6::Widgets)
  endif()
  cmake_parse_arguments(ARG "QT_MAIN;WIDGETS_MAIN" "" "SOURCES;LIBRARIES;LABELS;TEST_PROPERTIES" ${ARGN})
  if(ARG_WIDGETS_MAIN)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} mirvo_test_main_widgets)
  elseif(ARG_QT_MAIN)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} mirvo_test_main_qt)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
      MIRVO_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  mirvo_use_allocator(${name}) # tested as it runs
  mirvo_compile_test_sources(${name})
  target_precompile_headers(${name} REUSE_FROM mirvo_test_pch)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(file ${source} NAME)
    if(file IN_LIST MIRVO_TEST_SOURCES_OUTSIDE_UNITY)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # ctest labels: a group of tests run together with -L. Discovery passes
  # properties on as one flat list, so each property holds a single value
  # (the locale comes from scripts/test.sh).
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${labels} ${ARG_TEST_PROPERTIES} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
