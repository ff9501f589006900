velnoris_add_test(tst_continuous_log SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_continuous_log.cpp)
