# The import operation inserting long statements into the household book.
add_executable(mirvo-bench-import-operation ImportOperationBench.cpp)
target_link_libraries(mirvo-bench-import-operation PRIVATE mirvo_bench_book mirvo_import benchmark::benchmark)
