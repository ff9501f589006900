# The Qt event wait of the capture loop: processor time while waiting, and how soon an event
# from another thread ends a wait.
velnoris_add_bench(bench_event_wait ${CMAKE_CURRENT_LIST_DIR}/bench_event_wait.cpp)
target_link_libraries(bench_event_wait PRIVATE velnoris_ui_platform)
