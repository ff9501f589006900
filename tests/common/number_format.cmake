velnoris_add_test(tst_number_format SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_number_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_number_reference.cpp)
