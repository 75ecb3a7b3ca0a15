# The kit's cells and amount colours at register scale.
add_executable(mirvo-bench-kit KitBench.cpp)
target_link_libraries(mirvo-bench-kit PRIVATE mirvo_uikit benchmark::benchmark)
