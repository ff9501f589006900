velnoris_add_test(tst_form_placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_form_placement.cpp)
