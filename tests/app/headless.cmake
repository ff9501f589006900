# The headless program: its parts in-process, then the built program run end to end from a
# copy of the program folder.
velnoris_add_test(tst_headless EACH_CASE TIMEOUT 60 SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tst_command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_terminal_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tst_headless_run.cpp
  ${CMAKE_SOURCE_DIR}/app/command_line.cpp
  ${CMAKE_SOURCE_DIR}/app/terminal_platform.cpp)
add_dependencies(tst_headless velnoris velnoris_helper hwl_simulation)
if(TARGET hwl_miravel)
  add_dependencies(tst_headless hwl_miravel)
endif()
# A plug-in whose ReadValues crashes, for the capture that must end on its fault.
# (built by tests/host, which CMake reads first).
add_dependencies(tst_headless hwltest_CrashRead)
target_compile_definitions(tst_headless PRIVATE VELNORIS_HOST_TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/host_plugins")
# The hostile plug-ins of the isolation tests, run through the real program.
add_dependencies(tst_headless hwlhostile_NullWriteRead hwlhostile_ExitRead hwlhostile_HangRead
  hwlhostile_OverrunRead hwlhostile_OverrunShortDesc hwlhostile_OverrunLabels)
target_compile_definitions(tst_headless PRIVATE VELNORIS_HOSTILE_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/hostile_plugins")
# --export: the built program draws a data file into every output format.
velnoris_add_test(tst_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_export_run.cpp)
add_dependencies(tst_export velnoris)
