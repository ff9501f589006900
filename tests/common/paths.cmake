velnoris_add_test(tst_paths SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_paths.cpp)
