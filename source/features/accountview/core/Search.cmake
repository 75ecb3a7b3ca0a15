# The register's search predicate and the menus of its commands.
target_sources(mirvo_accountview_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemSearch.h ${CMAKE_CURRENT_LIST_DIR}/QVTLineItemSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSearch.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterAmountTexts.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterAmountTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSearchWarmUp.h ${CMAKE_CURRENT_LIST_DIR}/QVTRegisterSearchWarmUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QVTMenuDescription.h
  ${CMAKE_CURRENT_LIST_DIR}/QVTAccountMenus.h ${CMAKE_CURRENT_LIST_DIR}/QVTAccountMenus.cpp
)

# The search tests also run on the benchmark book at a small scale: its
# library when the benchmarks are built, else its generator's source.
if(MIRVO_BUILD_BENCHMARKS)
  set(mirvo_search_book_library mirvo_bench_book)
  set(mirvo_search_book_sources)
else()
  set(mirvo_search_book_library)
  set(mirvo_search_book_sources ${PROJECT_SOURCE_DIR}/bench/BookGenerator.cpp)
endif()
mirvo_add_test(accountview_search_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/LineItemSearchTests.cpp ${mirvo_search_book_sources}
  LIBRARIES mirvo_accountview_core ${mirvo_search_book_library})
mirvo_add_test(accountview_menu_tests QT_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/AccountMenusTests.cpp
  LIBRARIES mirvo_accountview_core)
foreach(test accountview_search_tests accountview_menu_tests)
  if(TARGET ${test})
    target_include_directories(${test} PRIVATE ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/bench)
  endif()
endforeach()
