velnoris_add_test(tst_input_editing SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_input_editing.cpp)
