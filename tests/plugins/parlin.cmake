velnoris_add_test(tst_parlin SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/tst_parlin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/hardware_plugin_fixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/emulated_port.cpp)
add_dependencies(tst_parlin hwl_parlin)
