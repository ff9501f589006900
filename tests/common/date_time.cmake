velnoris_add_test(tst_date_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_date_time.cpp)
