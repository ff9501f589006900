velnoris_add_test(tst_capture_loop SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_capture_loop.cpp)
