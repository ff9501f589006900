# The layer walls: each target of a source folder compiles with an include root of its own in the
# build tree, holding links to its folder and to what cmake/layers.txt lets it include (followed
# down through what those may include), and nothing else. The repository root is never on a
# layer's include path, so an include in the wrong direction fails to compile.
#
#   velnoris_include_wall(<target> [FOLDER <folder>])   the folder of the target's sources,
#                                                        relative to the source root; by default
#                                                        the current source folder

set(VELNORIS_LAYERS_FILE ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
set(VELNORIS_WALLS_DIR ${CMAKE_BINARY_DIR}/include_walls)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${VELNORIS_LAYERS_FILE})
# Links left by an earlier configuration (a rule changed) go; the links are removed, never what
# they point to.
file(REMOVE_RECURSE ${VELNORIS_WALLS_DIR})

# The rules, as VELNORIS_LAYER_RULES (the folders, "plugins/*" style kept) and one variable
# VELNORIS_LAYER_ALLOWS_<folder> each.
file(STRINGS ${VELNORIS_LAYERS_FILE} _velnoris_layer_lines REGEX "^[^#]*:")
set(VELNORIS_LAYER_RULES "")
foreach(_line IN LISTS _velnoris_layer_lines)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${_line}")
  string(STRIP "${CMAKE_MATCH_1}" _folder)
  string(STRIP "${CMAKE_MATCH_2}" _items)
  separate_arguments(_items UNIX_COMMAND "${_items}")
  list(APPEND VELNORIS_LAYER_RULES ${_folder})
  set(VELNORIS_LAYER_ALLOWS_${_folder} ${_items})
endforeach()

# The layer that holds `path` (a folder or file relative to the source root): out_layer is the
# layer's own folder ("plugins/parlin" for a "plugins/*" rule), out_rule the rule's key; both
# empty when no rule holds it.
function(_velnoris_layer_of path out_layer out_rule)
  set(_best_len -1)
  set(_layer "")
  set(_rule "")
  foreach(_r IN LISTS VELNORIS_LAYER_RULES)
    if(_r MATCHES "^(.*)/\\*$")
      set(_parent ${CMAKE_MATCH_1})
      if(NOT path MATCHES "^${_parent}/([^/]+)(/|$)")
        continue()
      endif()
      set(_own ${_parent}/${CMAKE_MATCH_1})
    elseif(path STREQUAL _r OR path MATCHES "^${_r}/")
      set(_own ${_r})
    else()
      continue()
    endif()
    string(LENGTH "${_r}" _len)
    if(_len GREATER _best_len)
      set(_best_len ${_len})
      set(_layer ${_own})
      set(_rule ${_r})
    endif()
  endforeach()
  set(${out_layer} "${_layer}" PARENT_SCOPE)
  set(${out_rule} "${_rule}" PARENT_SCOPE)
endfunction()

# Everything the files of layer `folder` reach: the folder itself, what its rule allows, and,
# for each of those, what the rule of the layer holding it allows, to the end.
function(_velnoris_wall_items folder out)
  set(_seen "")
  set(_todo ${folder})
  while(_todo)
    list(POP_FRONT _todo _item)
    if(_item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    _velnoris_layer_of(${_item} _layer _rule)
    if(_rule AND NOT "*" IN_LIST VELNORIS_LAYER_ALLOWS_${_rule})
      list(APPEND _todo ${VELNORIS_LAYER_ALLOWS_${_rule}})
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(velnoris_include_wall target)
  cmake_parse_arguments(W "" "FOLDER" "" ${ARGN})
  if(W_FOLDER)
    set(_folder ${W_FOLDER})
  else()
    file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  _velnoris_layer_of(${_folder} _layer _rule)
  if(NOT _layer)
    message(FATAL_ERROR "${_folder} has no line in cmake/layers.txt")
  endif()
  if("*" IN_LIST VELNORIS_LAYER_ALLOWS_${_rule})  # tests and benchmarks see everything
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    return()
  endif()
  _velnoris_wall_items(${_layer} _items)
  set(_wall ${VELNORIS_WALLS_DIR}/${target})
  file(MAKE_DIRECTORY ${_wall})
  list(SORT _items)
  set(_linked "")
  foreach(_item IN LISTS _items)
    # A folder already linked holds this one: linking again inside it would write into the
    # source tree.
    set(_inside FALSE)
    foreach(_l IN LISTS _linked)
      if(_item MATCHES "^${_l}/")
        set(_inside TRUE)
      endif()
    endforeach()
    if(_inside OR NOT EXISTS ${CMAKE_SOURCE_DIR}/${_item})
      continue()
    endif()
    get_filename_component(_parent ${_wall}/${_item} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${_item} ${_wall}/${_item} SYMBOLIC)
    list(APPEND _linked ${_item})
  endforeach()
  target_include_directories(${target} PRIVATE ${_wall})
endfunction()
