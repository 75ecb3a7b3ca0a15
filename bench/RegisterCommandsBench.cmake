# The register's deletion and the account view's paste over the household book.
add_executable(mirvo-bench-register-delete ${CMAKE_CURRENT_LIST_DIR}/RegisterDeleteBench.cpp)
target_link_libraries(mirvo-bench-register-delete PRIVATE mirvo_bench_book mirvo_accountview benchmark::benchmark)
add_executable(mirvo-bench-register-paste ${CMAKE_CURRENT_LIST_DIR}/RegisterPasteBench.cpp)
target_link_libraries(mirvo-bench-register-paste PRIVATE mirvo_bench_book mirvo_accountview benchmark::benchmark)
