velnoris_add_test(tst_given_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_given_files.cpp)
