velnoris_add_test(tst_log_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_log_writer.cpp)
