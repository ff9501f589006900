velnoris_add_test(tst_chart_series SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tst_point_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_point_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_block_reserve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_series.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_value_summary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_chart_series.cpp)
