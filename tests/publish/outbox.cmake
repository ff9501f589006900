velnoris_add_test(tst_outbox EACH_CASE TIMEOUT 60
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outbox.cpp LIBS mosquitto)
