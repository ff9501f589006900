velnoris_add_test(tst_password_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_password_file.cpp)
