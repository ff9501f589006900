velnoris_add_test(tst_channel_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_channel_model.cpp)
