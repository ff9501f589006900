velnoris_add_test(tst_bounded_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bounded_read.cpp)
