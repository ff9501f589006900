# A full repaint of the 128-series chart into an image, under the offscreen platform.
velnoris_add_bench(bench_chart_paint ${CMAKE_CURRENT_LIST_DIR}/bench_chart_paint.cpp)
target_link_libraries(bench_chart_paint PRIVATE velnoris_ui_chart)
