# The repaint that follows one capture tick, all 128 inputs drawn.
velnoris_add_bench(bench_chart_tick_repaint ${CMAKE_CURRENT_LIST_DIR}/bench_chart_tick_repaint.cpp)
target_link_libraries(bench_chart_tick_repaint PRIVATE velnoris_ui_chart)
