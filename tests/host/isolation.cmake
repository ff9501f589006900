# Plug-ins run in helper processes: hostile plug-ins built here, each misbehaving in one entry,
# and the test program that runs them through the helper of the program folder.
include(${CMAKE_CURRENT_LIST_DIR}/test_plugins.cmake)
set(VELNORIS_HOSTILE_PLUGIN_DIR ${CMAKE_BINARY_DIR}/tests/hostile_plugins)
set(_hostile_source ${CMAKE_CURRENT_LIST_DIR}/test_plugins/hostile_plugin.cpp)
set(_hostile_plugins "")
foreach(_case
    "Good"
    "NullWriteRead HOSTILE_READ=1"
    "ExitRead HOSTILE_READ=2"
    "AbortRead HOSTILE_READ=6"
    "HangRead HOSTILE_READ=3"
    "HangInitHard HOSTILE_INITHARD=3"
    "OverrunShortDesc HOSTILE_SHORTDESC=4"
    "OverrunLabels HOSTILE_LABELS=4"
    "OverrunRead HOSTILE_READ=4"
    "MessageInitHard HOSTILE_INITHARD=5")
  separate_arguments(_parts UNIX_COMMAND "${_case}")
  list(GET _parts 0 _name)
  set(_definitions ${_parts})
  list(REMOVE_AT _definitions 0)
  velnoris_add_plugin(hwlhostile_${_name} ${_name} ${_hostile_source})
  target_compile_definitions(hwlhostile_${_name} PRIVATE ${_definitions})
  set_target_properties(hwlhostile_${_name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VELNORIS_HOSTILE_PLUGIN_DIR})
  list(APPEND _hostile_plugins hwlhostile_${_name})
endforeach()

velnoris_add_test(tst_isolation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_isolation.cpp)
add_dependencies(tst_isolation velnoris-hwl-host hwl_simulation hwltest_ThrowDesc ${_hostile_plugins})
target_compile_definitions(tst_isolation PRIVATE
  VELNORIS_HOSTILE_PLUGIN_DIR="${VELNORIS_HOSTILE_PLUGIN_DIR}"
  VELNORIS_HOST_TEST_PLUGIN_DIR="${VELNORIS_HOST_TEST_PLUGIN_DIR}")
set_target_properties(tst_isolation PROPERTIES ENABLE_EXPORTS ON)
