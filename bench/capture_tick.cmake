# One capture tick through the real simulation plug-in, all 128 inputs shown.
velnoris_add_bench(bench_capture_tick ${CMAKE_CURRENT_LIST_DIR}/bench_capture_tick.cpp)
add_dependencies(bench_capture_tick hwl_simulation)
