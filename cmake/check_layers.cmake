# Checks the graph of our libraries that the configure step wrote (one line
# per library: "<library> <direct dependencies...>"): dependencies point one
# way (no library reaches itself again through its dependencies), and the
# libraries listed in PLAIN (the engine's core) do not pull in FFmpeg, whose
# library closure would otherwise be loaded by every test program built on
# them.
#
#   cmake -DGRAPH=<file> -DPLAIN="lib;..." -P check_layers.cmake

file(STRINGS "${GRAPH}" lines)
if(NOT lines)
  message(FATAL_ERROR "${GRAPH} lists no library")
endif()
set(libraries)
foreach(line IN LISTS lines)
  string(REPLACE " " ";" fields "${line}")
  list(POP_FRONT fields library)
  list(APPEND libraries ${library})
  set(known_${library} TRUE)
  set(deps_${library} ${fields})
endforeach()

# Depth-first walk; a library met again while it is on the path is a cycle.
function(orvo_walk library path)
  list(FIND path ${library} on_path)
  if(on_path GREATER_EQUAL 0)
    list(APPEND path ${library})
    string(REPLACE ";" " -> " text "${path}")
    message(FATAL_ERROR "cyclic link: ${text}")
  endif()
  if(done_${library})
    return()
  endif()
  list(APPEND path ${library})
  set(closure)
  foreach(dep IN LISTS deps_${library})
    list(APPEND closure ${dep})
    if(known_${dep})
      orvo_walk(${dep} "${path}")
      list(APPEND closure ${closure_${dep}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(closure_${library} ${closure} PARENT_SCOPE)
  set(done_${library} TRUE PARENT_SCOPE)
endfunction()

foreach(library IN LISTS libraries)
  orvo_walk(${library} "")
endforeach()

foreach(library IN LISTS PLAIN)
  if(NOT known_${library})
    message(FATAL_ERROR "${library} is not in ${GRAPH}")
  endif()
  foreach(dep IN LISTS closure_${library})
    if(dep MATCHES "FFMPEG|libav")
      message(FATAL_ERROR "${library} links ${dep}: its test program would load FFmpeg")
    endif()
  endforeach()
endforeach()
list(LENGTH libraries count)
message(STATUS "${count} libraries, dependencies one way")
