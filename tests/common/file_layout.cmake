velnoris_add_test(tst_file_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_layout.cpp)
