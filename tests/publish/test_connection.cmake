velnoris_add_test(tst_test_connection EACH_CASE TIMEOUT 60 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_test_connection.cpp LIBS mosquitto)
