# The import review: matching, import rules and the import with its save.
add_executable(mirvo-bench-import-review ImportReviewBench.cpp)
target_link_libraries(mirvo-bench-import-review PRIVATE mirvo_bench_book mirvo_import_core benchmark::benchmark)
