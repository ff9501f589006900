# Runs the built simulation plug-in from a program folder of the test's.
velnoris_add_test(tst_config_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_config_commands.cpp)
add_dependencies(tst_config_commands hwl_simulation)
