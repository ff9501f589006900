include(${CMAKE_CURRENT_LIST_DIR}/test_plugins.cmake)
velnoris_add_test(tst_crash_guard SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crash_guard.cpp)
add_dependencies(tst_crash_guard ${VELNORIS_HOST_TEST_PLUGINS})
target_compile_definitions(tst_crash_guard PRIVATE VELNORIS_HOST_TEST_PLUGIN_DIR="${VELNORIS_HOST_TEST_PLUGIN_DIR}")
