# The chart window's share of a core during a simulated 10 ms capture of 128 inputs.
velnoris_add_bench(bench_chart_view_share ${CMAKE_CURRENT_LIST_DIR}/bench_chart_view_share.cpp)
target_link_libraries(bench_chart_view_share PRIVATE velnoris_ui_chart)
