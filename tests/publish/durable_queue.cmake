velnoris_add_test(tst_durable_queue SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_durable_queue.cpp)
