velnoris_add_test(tst_serlin SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/serlin_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/hardware_plugin_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/emulated_port.cpp)
add_dependencies(tst_serlin hwl_serlin)
