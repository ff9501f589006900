# The include check: the layer list's reading, the include lines, and whole fixture trees.
velnoris_add_test(tst_include_check NO_CORE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_include_check.cpp
  LIBS velnoris_include_check)

# The source tree itself against its layer list.
add_test(NAME include_walls COMMAND include_check ${CMAKE_SOURCE_DIR})
set_tests_properties(include_walls PROPERTIES TIMEOUT 20)

# The include roots the build gives each layer: a header the layer may include compiles from its
# root alone; one it may not is not there. Each case compiles one include with nothing else on
# the include path.
function(velnoris_wall_case name target header found)
  set(_source ${CMAKE_CURRENT_BINARY_DIR}/wall_cases/${name}.cpp)
  file(WRITE ${_source} "#include \"${header}\"\n")
  add_test(NAME include_wall.${name} COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
    -I${VELNORIS_WALLS_DIR}/${target} ${_source})
  if(NOT found)
    # Passes only on the compiler's "not found" for that very header (GCC and Clang words).
    string(REPLACE "." "\\." _pattern "${header}")
    set_tests_properties(include_wall.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "fatal error: '?${_pattern}'?(: No such file| file not found)")
  endif()
  set_tests_properties(include_wall.${name} PROPERTIES TIMEOUT 20)
endfunction()
velnoris_wall_case(files_sees_store velnoris_files "series/chart_series.h" TRUE)
velnoris_wall_case(files_not_host velnoris_files "host/ports.h" FALSE)
velnoris_wall_case(common_not_store velnoris_common "series/chart_series.h" FALSE)
velnoris_wall_case(host_sees_abi velnoris_host "plugins/common/abi/hwl_abi.h" TRUE)
velnoris_wall_case(host_not_files velnoris_host "files/ini_document.h" FALSE)
velnoris_wall_case(host_not_port_access velnoris_host "plugins/common/port_access/port_access.h" FALSE)
velnoris_wall_case(publish_not_store velnoris_publish "series/chart_series.h" FALSE)
velnoris_wall_case(engine_not_ui velnoris_engine "ui/main/frm_main.h" FALSE)
velnoris_wall_case(view_sees_follow velnoris_ui_chart "engine/chart_follow.h" TRUE)
velnoris_wall_case(view_not_channel_model velnoris_ui_chart "engine/channel_model.h" FALSE)
velnoris_wall_case(plugin_sees_lines hwl_parlin "plugins/common/lines/parallel_status_lines.h" TRUE)
velnoris_wall_case(plugin_not_host hwl_parlin "host/plugin_registry.h" FALSE)
velnoris_wall_case(plugin_not_core hwl_parlin "common/cp1252.h" FALSE)
velnoris_wall_case(plugin_not_other_plugin hwl_parlin "plugins/miravel/converter_protocol.h" FALSE)
