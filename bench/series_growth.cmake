# The worst capture tick while every series grows to a million points.
velnoris_add_bench(bench_series_growth ${CMAKE_CURRENT_LIST_DIR}/bench_series_growth.cpp)
target_include_directories(bench_series_growth PRIVATE ${CMAKE_SOURCE_DIR})
