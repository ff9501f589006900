# Plug-ins in helper processes against in process: a read, a capture tick, the start-up scan,
# the processor share of a capture.
velnoris_add_bench(bench_isolation ${CMAKE_CURRENT_LIST_DIR}/bench_isolation.cpp)
add_dependencies(bench_isolation velnoris_helper hwl_simulation hwl_miravel hwl_parlin hwl_serlin hwl_parmux)
