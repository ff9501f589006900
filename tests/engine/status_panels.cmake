velnoris_add_test(tst_status_panels SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_status_panels.cpp)
