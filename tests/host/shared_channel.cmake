# Requests and replies through the shared file, between this process and a forked helper.
velnoris_add_test(tst_shared_channel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shared_channel.cpp)
