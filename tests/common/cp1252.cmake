velnoris_add_test(tst_cp1252 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cp1252.cpp)
