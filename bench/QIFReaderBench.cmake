# The QIF reader, date-format guessing and the import text reader.
add_executable(mirvo-bench-qif-reader QIFReaderBench.cpp)
target_link_libraries(mirvo-bench-qif-reader PRIVATE mirvo_import benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(mirvo-bench-qif-reader PRIVATE
  MIRVO_GEN_HOUSEHOLD="${PROJECT_SOURCE_DIR}/tools/testdata/gen_household.py")
