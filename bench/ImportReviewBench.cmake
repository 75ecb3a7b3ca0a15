# The import review: matching, import rules and the import with its save.
add_executable(mirvo-bench-import-review ImportReviewBench.cpp)
target_link_libraries(mirvo-bench-import-review PRIVATE mirvo_bench_book mirvo_import_core benchmark::benchmark)

# The household QIF book of several accounts through the tabbed review.
add_executable(mirvo-bench-import-file ImportFileBench.cpp)
target_link_libraries(mirvo-bench-import-file PRIVATE mirvo_bench_book mirvo_import_core benchmark::benchmark)
target_compile_definitions(mirvo-bench-import-file PRIVATE
  MIRVO_HOUSEHOLD_GENERATOR="${PROJECT_SOURCE_DIR}/tools/testdata/gen_household.py")

# A long QIF file read in the background while the progress window paints.
add_executable(mirvo-bench-qif-import-window QIFImportWindowBench.cpp)
target_link_libraries(mirvo-bench-qif-import-window PRIVATE mirvo_feature_import benchmark::benchmark)
target_compile_definitions(mirvo-bench-qif-import-window PRIVATE
  MIRVO_HOUSEHOLD_GENERATOR="${PROJECT_SOURCE_DIR}/tools/testdata/gen_household.py")
