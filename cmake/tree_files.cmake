# The walk over the source tree that the checks share (check_includes.cmake,
# check_folder_order.cmake, check_doc_lines.cmake, check_hand_counts.cmake),
# and the reading of a file's lines.

include_guard(GLOBAL)

# orvo_tree_files(<out> <root> FOLDERS <folders...> [PATTERNS <globs...>]
#                 [RELATIVE] [NO_TESTS])
# Sets <out> to the files below each <root>/<folder> that exists whose names
# match the patterns (default: *.h *.cpp), folder by folder in the order
# given, each folder's files sorted. RELATIVE gives paths relative to
# <root>; NO_TESTS leaves out the files of tests/ folders inside a folder.
function(orvo_tree_files out root)
  cmake_parse_arguments(ARG "RELATIVE;NO_TESTS" "" "FOLDERS;PATTERNS" ${ARGN})
  set(patterns ${ARG_PATTERNS})
  if(NOT patterns)
    set(patterns *.h *.cpp)
  endif()
  set(result)
  foreach(folder IN LISTS ARG_FOLDERS)
    if(NOT IS_DIRECTORY "${root}/${folder}")
      continue()
    endif()
    set(globs)
    foreach(pattern IN LISTS patterns)
      list(APPEND globs "${root}/${folder}/${pattern}")
    endforeach()
    file(GLOB_RECURSE files ${globs})
    foreach(file IN LISTS files)
      file(RELATIVE_PATH inside "${root}/${folder}" "${file}")
      if(ARG_NO_TESTS AND inside MATCHES "(^|/)tests/")
        continue()
      endif()
      if(ARG_RELATIVE)
        file(RELATIVE_PATH file "${root}" "${file}")
      endif()
      list(APPEND result "${file}")
    endforeach()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Sets <out> to the lines of <file>, one list item each, so that item N-1 is
# line N. Brackets, semicolons and backslashes read as spaces: they would
# split or join CMake list items (an open bracket in a comment, a line
# ending in a backslash), hiding lines and shifting the numbers after them.
function(orvo_file_lines file out)
  file(READ "${file}" text)
  string(REGEX REPLACE "[][;\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
