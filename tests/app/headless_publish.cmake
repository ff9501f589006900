# The headless program publishing to a broker the test starts: the four topics, and the last
# will when the program is killed.
velnoris_add_test(tst_headless_publish EACH_CASE TIMEOUT 60 SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tst_headless_publish.cpp LIBS mosquitto)
add_dependencies(tst_headless_publish velnoris velnoris_helper hwl_simulation)
