velnoris_add_test(tst_simulation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_simulation.cpp)
add_dependencies(tst_simulation hwl_simulation)
