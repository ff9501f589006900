velnoris_add_test(tst_record_writer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_record_writer.cpp)
