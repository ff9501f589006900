velnoris_add_test(tst_ini_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ini_document.cpp)
