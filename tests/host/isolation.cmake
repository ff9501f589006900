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
    "MessageInitHard HOSTILE_INITHARD=5"
    "SlowInitHard HOSTILE_INITHARD=7"
    "FloodInitHard HOSTILE_INITHARD=8"
    "MessageRead HOSTILE_READ=5")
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
add_dependencies(tst_isolation velnoris_helper hwl_simulation hwltest_ThrowDesc ${_hostile_plugins})
target_compile_definitions(tst_isolation PRIVATE
  VELNORIS_HOSTILE_PLUGIN_DIR="${VELNORIS_HOSTILE_PLUGIN_DIR}"
  VELNORIS_HOST_TEST_PLUGIN_DIR="${VELNORIS_HOST_TEST_PLUGIN_DIR}")
set_target_properties(tst_isolation PROPERTIES ENABLE_EXPORTS ON)

# The host and plug-in test programs again, every library in a helper process: the same cases
# hold in both modes. Built once every area has defined its targets.
function(velnoris_isolated_twin name)
  set(twin ${name}_isolated)
  get_target_property(_dir ${name} SOURCE_DIR)
  get_target_property(_sources ${name} SOURCES)
  set(_full "")
  foreach(_s ${_sources})
    cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY ${_dir} OUTPUT_VARIABLE _abs)
    list(APPEND _full ${_abs})
  endforeach()
  add_executable(${twin} ${_full} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/isolated_mode.cpp)
  foreach(_property COMPILE_DEFINITIONS INCLUDE_DIRECTORIES LINK_LIBRARIES ENABLE_EXPORTS)
    get_target_property(_value ${name} ${_property})
    if(_value)
      set_property(TARGET ${twin} PROPERTY ${_property} ${_value})
    endif()
  endforeach()
  set_target_properties(${twin} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests ENABLE_EXPORTS ON)
  add_dependencies(${twin} velnoris_helper)
  get_target_property(_deps ${name} MANUALLY_ADDED_DEPENDENCIES)
  if(_deps)
    add_dependencies(${twin} ${_deps})
  endif()
  # Cases that reach the plug-in with dlopen of their own, past the library interface, stay out.
  add_test(NAME ${twin} COMMAND ${twin} --gtest_filter=-*LowSixteenBits*)
  velnoris_test_timeout(_timeout "")
  set_tests_properties(${twin} PROPERTIES TIMEOUT ${_timeout})
endfunction()
function(velnoris_isolated_twins)
  foreach(_test tst_plugin_registry tst_plugin_host_simulation tst_simulation tst_plugin_list tst_miravel
                tst_parlin tst_parmux tst_serlin)
    velnoris_isolated_twin(${_test})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}/tests CALL velnoris_isolated_twins)
