velnoris_add_test(tst_miravel SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/tst_miravel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/hardware_plugin_fixture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/emulated_port.cpp)
# The plug-in finds the host's message function with dlsym(RTLD_DEFAULT, ...): export it.
set_target_properties(tst_miravel PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(tst_miravel hwl_miravel)

# The converter protocol on its own, over a scripted port backend that fails one chosen access.
velnoris_add_test(tst_converter_protocol
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/hardware/tst_converter_protocol.cpp
    ${CMAKE_SOURCE_DIR}/plugins/miravel/converter_protocol.cpp
  LIBS hwl_lines)
