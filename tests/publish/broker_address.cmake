velnoris_add_test(tst_broker_address SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_broker_address.cpp)
