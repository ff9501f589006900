# The chart writers on a million points: metafiles, SVG, the bitmap file, PNG through the
# raster engine, and the CSV table.
velnoris_add_bench(bench_chart_export ${CMAKE_CURRENT_LIST_DIR}/bench_chart_export.cpp)
target_link_libraries(bench_chart_export PRIVATE velnoris_ui_chart_export)
