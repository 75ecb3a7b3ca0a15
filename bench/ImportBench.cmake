# The import operation inserting long statements into the household book.
add_executable(mirvo-bench-import-operation ImportOperationBench.cpp)
target_link_libraries(mirvo-bench-import-operation PRIVATE mirvo_bench_book mirvo_import benchmark::benchmark)

# legacy readers: 100,000 lines of one-line bank text into import dictionaries.
add_executable(mirvo-bench-legacy-readers LegacyReadersBench.cpp)
target_link_libraries(mirvo-bench-legacy-readers PRIVATE mirvo_import benchmark::benchmark)
