velnoris_add_test(tst_atomic_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_atomic_file.cpp)
