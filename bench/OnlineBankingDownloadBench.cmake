# Online banking: the institution directory's list files and statement
# downloads of many accounts from an HTTPS bank on 127.0.0.1.
add_executable(mirvo-bench-ofx-directory OFXDirectoryBench.cpp)
target_link_libraries(mirvo-bench-ofx-directory PRIVATE mirvo_onlinebanking benchmark::benchmark)

add_executable(mirvo-bench-ofx-download OFXDownloadBench.cpp
  ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests/OFXTestServer.cpp)
target_link_libraries(mirvo-bench-ofx-download PRIVATE mirvo_feature_onlinebanking_core benchmark::benchmark)
target_include_directories(mirvo-bench-ofx-download PRIVATE
  ${PROJECT_SOURCE_DIR}/source/model/tests ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests
  ${PROJECT_SOURCE_DIR}/source/features/onlinebanking/core/tests)
