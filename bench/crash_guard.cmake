# One guarded call around an empty body.
velnoris_add_bench(bench_crash_guard ${CMAKE_CURRENT_LIST_DIR}/bench_crash_guard.cpp)
