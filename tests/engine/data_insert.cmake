velnoris_add_test(tst_data_insert SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_data_insert.cpp)
