# The #include lines of a source file, for the checks that read them
# (check_includes.cmake, check_folder_order.cmake, check_library_includes.cmake),
# and what those checks and check_hand_counts.cmake share to run their
# self-test cases and to report.

include(${CMAKE_CURRENT_LIST_DIR}/tree_files.cmake)

# Sets <out> to one entry per #include line of <file>:
# "<line number>|<the included name with its brackets or quotes>".
function(orvo_include_lines file out)
  set(found)
  orvo_file_lines("${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")
      list(APPEND found "${number}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets <out> to every node that <node> reaches through a graph whose edges
# are lists in variables: <prefix><node> lists the nodes <node> points at.
function(orvo_reached prefix node out)
  set(seen)
  set(todo ${${prefix}${node}})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    list(APPEND todo ${${prefix}${current}})
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# A self-test case of those checks: counts it in <counter> and writes one
# error naming it when the check's verdict (<problems> found: "bad", none:
# "ok") is not the <expected> one.
function(orvo_expect_verdict problems expected description counter)
  if(problems)
    set(got bad)
  else()
    set(got ok)
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${description} is ${got}, expected ${expected} (${problems})")
    math(EXPR count "${${counter}} + 1")
    set(${counter} ${count} PARENT_SCOPE)
  endif()
endfunction()

# Runs each "<file>|<included header>|<ok or bad>" of <cases>: a fresh
# WORK (the scratch folder) holds only <file> including the header, and
# <probe> (a function of file and out) checks that tree; adds the wrong
# verdicts to the variable named <counter>.
function(orvo_include_cases probe cases counter)
  set(wrong ${${counter}})
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 included)
    list(GET fields 2 expected)
    file(REMOVE_RECURSE "${WORK}")
    file(WRITE "${WORK}/${file}" "// probe\n#include \"${included}\"\nint x;\n")
    cmake_language(CALL ${probe} "${file}" problems)
    orvo_expect_verdict("${problems}" "${expected}" "${probe}: '${file}' including '${included}'" wrong)
  endforeach()
  set(${counter} ${wrong} PARENT_SCOPE)
endfunction()

# Fails the check when <problems> is not empty: one problem a line, then
# their count followed by <summary> (and any further arguments, joined).
function(orvo_fail_on_problems problems summary)
  string(APPEND summary ${ARGN})
  if(problems)
    list(LENGTH problems count)
    string(REPLACE ";" "\n" text "${problems}")
    message(FATAL_ERROR "${text}\n${count} ${summary}")
  endif()
endfunction()

# Sets <out> to "<line number>|<header>" for each #include "<header>" of
# <file> (the quoted ones: the tree's own headers).
function(orvo_quoted_includes file out)
  orvo_include_lines("${file}" lines)
  list(FILTER lines INCLUDE REGEX "^[0-9]+\\|\"[^\"]+\"$")
  list(TRANSFORM lines REPLACE "\"" "")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
