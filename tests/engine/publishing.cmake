velnoris_add_test(tst_publishing SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_publishing.cpp)
