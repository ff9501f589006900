velnoris_add_test(tst_csv_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_csv_export.cpp)
