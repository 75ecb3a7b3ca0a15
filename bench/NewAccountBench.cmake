# The new-account institution list: a search keystroke over 10,000 institutions.
add_executable(mirvo-bench-new-account NewAccountBench.cpp)
target_link_libraries(mirvo-bench-new-account PRIVATE mirvo_feature_newaccount_core benchmark::benchmark Qt6::Test)
