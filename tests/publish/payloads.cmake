velnoris_add_test(tst_payloads SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_payloads.cpp)
