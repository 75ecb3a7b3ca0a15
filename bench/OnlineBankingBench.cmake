# Online banking: a long statement parsed and mapped, and a statement's
# round trip over TLS to a server on 127.0.0.1.
add_executable(mirvo-bench-onlinebanking OnlineBankingBench.cpp
  ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests/OFXTestServer.cpp)
target_include_directories(mirvo-bench-onlinebanking PRIVATE ${PROJECT_SOURCE_DIR}/source/model/onlinebanking/tests)
target_link_libraries(mirvo-bench-onlinebanking PRIVATE mirvo_onlinebanking benchmark::benchmark)
