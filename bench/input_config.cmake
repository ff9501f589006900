# Reading and writing a full input configuration file (128 input sections).
velnoris_add_bench(bench_input_config ${CMAKE_CURRENT_LIST_DIR}/bench_input_config.cpp)
target_include_directories(bench_input_config PRIVATE ${CMAKE_SOURCE_DIR})
