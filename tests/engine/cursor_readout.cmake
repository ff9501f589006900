velnoris_add_test(tst_cursor_readout SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cursor_readout.cpp)
velnoris_add_test(tst_chart_follow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_chart_follow.cpp)
