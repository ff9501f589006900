velnoris_add_test(tst_private_folder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_private_folder.cpp)
