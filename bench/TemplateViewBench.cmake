# The template view's widgets: a fill of 500 and 5,000 templates.
add_executable(mirvo-bench-template-view TemplateViewBench.cpp)
target_link_libraries(mirvo-bench-template-view PRIVATE mirvo_feature_transactiontemplates benchmark::benchmark)
