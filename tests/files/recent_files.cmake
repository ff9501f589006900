velnoris_add_test(tst_recent_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_recent_files.cpp)
