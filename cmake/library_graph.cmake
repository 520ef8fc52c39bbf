# Writes the graph of the project's libraries for check_layers.cmake: one
# line per target, "<target> <direct dependencies...>", read from the
# targets' link properties once every folder is known. So whatever links a
# library, orvo_library's DEPS or a plain target_link_libraries call, shows
# in the graph.

# Appends the targets defined in <dir> and its subfolders to <out>.
function(orvo_graph_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvo_graph_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes the graph of every library and program below <dir> to <file>.
function(orvo_write_library_graph dir file)
  orvo_graph_targets(${dir} targets)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "LIBRARY$|^EXECUTABLE$")
      continue()
    endif()
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${target} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND links ${passed})
    endif()
    set(deps)
    foreach(link IN LISTS links)
      # A static library passes its private links on as $<LINK_ONLY:...>.
      if(link MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(link ${CMAKE_MATCH_1})
      endif()
      if(link MATCHES "^\\$<" OR link MATCHES "^-")
        continue()
      endif()
      list(APPEND deps ${link})
    endforeach()
    list(REMOVE_DUPLICATES deps)
    string(JOIN " " line ${target} ${deps})
    string(APPEND text "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()
