velnoris_add_test(tst_miravel SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/miravel_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/hardware_plugin_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hardware/emulated_port.cpp)
# The plug-in finds the host's message function with dlsym(RTLD_DEFAULT, ...): export it.
set_target_properties(tst_miravel PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(tst_miravel hwl_miravel)
