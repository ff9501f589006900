velnoris_add_test(tst_auto_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_auto_record.cpp)
