# Register accesses through the port-access layer: the emulator, and the devices backend over
# system calls that cost nothing, so that what is measured is the layer itself.
velnoris_add_bench(bench_port_access ${CMAKE_CURRENT_LIST_DIR}/bench_port_access.cpp)
target_link_libraries(bench_port_access PRIVATE hwl_port_access)
