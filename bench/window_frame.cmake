# The whole frame of the real main window during a simulated 10 ms capture, and long series.
velnoris_add_bench(bench_window_frame ${CMAKE_CURRENT_LIST_DIR}/bench_window_frame.cpp)
target_link_libraries(bench_window_frame PRIVATE velnoris_ui_main)
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/peers ${CMAKE_BINARY_DIR}/bench/peers)
