# A plug-in without GetInputsLabel, built outside the program folder for the start-up tests.
set(VELNORIS_ENGINE_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/tests/engine_plugins)
velnoris_add_plugin(hwltest_engine_unlabelled Unlabelled ${CMAKE_CURRENT_LIST_DIR}/support/unlabelled_plugin.cpp)
set_target_properties(hwltest_engine_unlabelled PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VELNORIS_ENGINE_TEST_PLUGIN_DIR})

velnoris_add_test(tst_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp)
add_dependencies(tst_startup hwl_simulation hwltest_engine_unlabelled velnoris_helper
  hwlhostile_HangInitHard hwlhostile_OverrunShortDesc)
target_compile_definitions(tst_startup PRIVATE VELNORIS_ENGINE_TEST_PLUGIN_DIR="${VELNORIS_ENGINE_TEST_PLUGIN_DIR}"
  VELNORIS_HOSTILE_PLUGIN_DIR="${CMAKE_BINARY_DIR}/tests/hostile_plugins")
