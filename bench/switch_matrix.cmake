# Composing the 16 x 8 switch matrix of the input dialog: a full repaint and a change of switch.
velnoris_add_bench(bench_switch_matrix ${CMAKE_CURRENT_LIST_DIR}/bench_switch_matrix.cpp)
target_link_libraries(bench_switch_matrix PRIVATE velnoris_ui_widgets)
