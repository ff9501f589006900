# The options commands load the plug-ins of the build and two faulty test plug-ins, copied into
# a program folder of each test's (the test plug-ins are built by tests/host).
velnoris_add_test(tst_options_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_options_commands.cpp)
add_dependencies(tst_options_commands hwl_simulation hwl_miravel hwl_parlin hwl_parmux hwl_serlin
  hwltest_CrashShortDesc hwltest_CrashTest)
target_compile_definitions(tst_options_commands PRIVATE
  VELNORIS_HOST_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/host_plugins")
