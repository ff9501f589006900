# The include check: the layer list's reading, the include lines, and whole fixture trees.
velnoris_add_test(tst_include_check NO_CORE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_include_check.cpp
  LIBS velnoris_include_check)

# The source tree itself against its layer list.
add_test(NAME include_walls COMMAND include_check ${CMAKE_SOURCE_DIR})
set_tests_properties(include_walls PROPERTIES TIMEOUT 20)
