velnoris_add_test(tst_alarm_detection SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_alarm_detection.cpp)
