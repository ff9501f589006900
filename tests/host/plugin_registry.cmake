include(${CMAKE_CURRENT_LIST_DIR}/test_plugins.cmake)
velnoris_add_test(tst_plugin_registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_plugin_registry.cpp)
add_dependencies(tst_plugin_registry ${VELNORIS_HOST_TEST_PLUGINS})
target_compile_definitions(tst_plugin_registry PRIVATE VELNORIS_HOST_TEST_PLUGIN_DIR="${VELNORIS_HOST_TEST_PLUGIN_DIR}")
# The test plug-ins find the host's message function in the test program, as in the real one.
set_target_properties(tst_plugin_registry PROPERTIES ENABLE_EXPORTS ON)
