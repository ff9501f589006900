velnoris_add_test(tst_write_target SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_write_target.cpp)
