# Post's cost to the caller, against a broker the benchmark starts itself.
velnoris_add_bench(bench_publish_outbox ${CMAKE_CURRENT_LIST_DIR}/bench_publish_outbox.cpp)
target_include_directories(bench_publish_outbox PRIVATE ${PROJECT_SOURCE_DIR})
