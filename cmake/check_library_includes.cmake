# Keeps each library's includes inside what it declares: a header of another
# library of the same tier (engine/ to engine/, game/ to game/, platform/ to
# platform/) may be included only where that library is one of the
# includer's own DEPS (or PRIVATE_DEPS), as the map's table of libraries
# lists them; a header of a lower tier only where the includer reaches its
# library through its DEPS. Tests (tests/ folders) are left out: their
# programs link more.
#
#   cmake -DROOT=<source folder> -DGRAPH=<library_graph.txt>
#         -DFOLDERS=<library_folders.txt> -P check_library_includes.cmake
#       checks every library of FOLDERS ("<target> <folder>" a line, written
#       at configure), lists each offending include, fails.
#   cmake -DSELF_TEST=ON -DWORK=<scratch folder> -P check_library_includes.cmake
#       runs a small tree of cases through the same check.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/include_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tree_files.cmake)

# Reads "<name> <values...>" lines of <file> into variables <prefix><name>
# and sets <names_out> to the names.
function(orvo_read_table file prefix names_out)
  file(STRINGS "${file}" lines)
  set(names)
  foreach(line IN LISTS lines)
    string(REPLACE " " ";" fields "${line}")
    list(POP_FRONT fields name)
    if(name STREQUAL "")
      continue()
    endif()
    list(APPEND names ${name})
    set(${prefix}${name} "${fields}" PARENT_SCOPE)
  endforeach()
  set(${names_out} "${names}" PARENT_SCOPE)
endfunction()

# Sets <out> to the list of "file:line: reason" for the libraries of the
# tables <graph> and <folders>, with sources below <root>.
function(orvo_check_library_includes root graph folders out)
  orvo_read_table("${graph}" deps_ graph_names)
  orvo_read_table("${folders}" folder_ libraries)
  set(problems)
  foreach(library IN LISTS libraries)
    set(folder "${folder_${library}}")
    string(REGEX MATCH "^[^/]+" tier "${folder}")
    orvo_reached(deps_ ${library} reached)
    orvo_tree_files(files "${root}" FOLDERS "${folder}" NO_TESTS)
    foreach(file IN LISTS files)
      orvo_quoted_includes("${file}" includes)
      foreach(entry IN LISTS includes)
        string(REGEX MATCH "^([0-9]+)\\|(.+)$" parts "${entry}")
        set(number "${CMAKE_MATCH_1}")
        set(included "${CMAKE_MATCH_2}")
        # The library whose folder holds the header (the longest match).
        set(owner "")
        set(owner_length 0)
        foreach(other IN LISTS libraries)
          set(other_folder "${folder_${other}}")
          string(LENGTH "${other_folder}" length)
          string(FIND "${included}" "${other_folder}/" at)
          if(at EQUAL 0 AND length GREATER owner_length)
            set(owner ${other})
            set(owner_length ${length})
          endif()
        endforeach()
        if(owner STREQUAL "" OR owner STREQUAL library)
          continue()
        endif()
        string(REGEX MATCH "^[^/]+" owner_tier "${folder_${owner}}")
        if(owner_tier STREQUAL tier)
          if(NOT owner IN_LIST deps_${library})
            list(APPEND problems
              "${file}:${number}: \"${included}\" is ${owner}'s, which ${library} does not list in its DEPS")
          endif()
        elseif(NOT owner IN_LIST reached)
          list(APPEND problems
            "${file}:${number}: \"${included}\" is ${owner}'s, which ${library} does not reach through its DEPS")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # Libraries: e_low and e_mid in engine/, e_top in engine/ listing e_mid
  # only (e_mid lists e_low), p_os in platform/ below e_low, g_app in game/
  # listing e_top. Each case: a file, the header it includes, the outcome.
  set(graph "e_low p_os\ne_mid e_low\ne_top e_mid\np_os\ng_app e_top\n")
  set(folders "e_low engine/low\ne_mid engine/mid\ne_top engine/top\np_os platform/os\ng_app game/app\n")
  set(cases
    "engine/top/a.cpp|engine/mid/m.h|ok"
    "engine/top/a.cpp|engine/top/deep/t.h|ok"
    "engine/top/a.h|engine/low/l.h|bad"
    "engine/top/deep/a.cpp|engine/low/l.h|bad"
    "engine/top/a.cpp|platform/os/o.h|ok"
    "engine/low/a.cpp|engine/top/t.h|bad"
    "game/app/a.cpp|engine/low/l.h|ok"
    "game/app/a.cpp|platform/os/o.h|ok"
    "engine/mid/a.cpp|game/app/g.h|bad"
    "engine/top/tests/a_test.cpp|engine/low/l.h|ok"
    "engine/top/a.cpp|testing/t.h|ok")
  function(orvo_probe_library_includes file out)
    file(WRITE "${WORK}/graph.txt" "${graph}")
    file(WRITE "${WORK}/folders.txt" "${folders}")
    orvo_check_library_includes("${WORK}" "${WORK}/graph.txt" "${WORK}/folders.txt" problems)
    set(${out} "${problems}" PARENT_SCOPE)
  endfunction()
  set(failures 0)
  orvo_include_cases(orvo_probe_library_includes "${cases}" failures)
  file(REMOVE_RECURSE "${WORK}")
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} library include cases wrong")
  endif()
  return()
endif()

if(NOT ROOT OR NOT GRAPH OR NOT FOLDERS)
  message(FATAL_ERROR
    "usage: cmake -DROOT=<source folder> -DGRAPH=<graph> -DFOLDERS=<folders> -P check_library_includes.cmake")
endif()
orvo_check_library_includes("${ROOT}" "${GRAPH}" "${FOLDERS}" problems)
orvo_fail_on_problems("${problems}" "include(s) outside the libraries' declared dependencies")
