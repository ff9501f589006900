velnoris_add_test(tst_data_file SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tst_data_file_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_data_file_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_data_file_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_data_file_caption.cpp)
