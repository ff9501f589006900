velnoris_add_test(tst_spool SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_spool.cpp)
