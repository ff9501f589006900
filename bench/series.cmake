velnoris_add_bench(bench_plot_inputs ${CMAKE_CURRENT_LIST_DIR}/bench_plot_inputs.cpp)
target_include_directories(bench_plot_inputs PRIVATE ${CMAKE_SOURCE_DIR})
