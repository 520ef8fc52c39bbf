# Keeps the line references of the map (docs/architecture.md and the
# READMEs of engine/, game/ and platform/) pointing into real files: every
# `path/file.cpp:NNN` or `file.cpp:NNN-MMM` must name a file that exists and
# lines that lie inside it.
#
# A reference that names what it points at must also find it there: written
#     `symbol` (`path/file.cpp:NNN`
# (the name in backticks, a space, then the reference in backticks as the
# first thing in parentheses), the line NNN (or one of NNN-MMM) must hold
# the name's last identifier as a word (`Foo::run()` looks for `run`). A
# reference without a name before it is checked for its file and lines only.
#
# A reference without a top folder (`app_window.cpp:86`, `input/x.cpp:12`)
# is read against the folder of the last full reference before it, then
# that folder's parents, as a reader would; failing that, against the one
# file in the tree whose path ends in it.
#
#   cmake -DROOT=<source folder> -P check_doc_lines.cmake
#       checks the documents, lists each bad reference, fails.
#   cmake -DSELF_TEST=ON -DWORK=<scratch folder> -P check_doc_lines.cmake
#       runs a small tree of cases through the same check.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/tree_files.cmake)

set(ORVO_DOC_LINE_DOCUMENTS docs/architecture.md engine/README.md game/README.md
  platform/README.md)
set(ORVO_DOC_LINE_TOPS engine game platform testing cmake tools bench fuzz scripts data docs)

# Number of lines of <file> (a last line without newline counts).
function(orvo_doc_line_count file out)
  file(READ "${file}" text)
  string(LENGTH "${text}" length)
  if(length EQUAL 0)
    set(${out} 0 PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks count)
  math(EXPR tail "${length} - 1")
  string(SUBSTRING "${text}" ${tail} 1 last)
  if(NOT last STREQUAL "\n")
    math(EXPR count "${count} + 1")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# Sets <out> to the lines <first>..<last> of <file> (below <root>), joined
# by newlines; the file's lines are read once per run.
function(orvo_doc_line_text root file first last out)
  string(MAKE_C_IDENTIFIER "lines_${file}" key)
  if(NOT DEFINED ${key})
    # Brackets and semicolons read as spaces; no identifier holds one.
    orvo_file_lines("${root}/${file}" lines)
    set(${key} "${lines}" PARENT_SCOPE)
  else()
    set(lines "${${key}}")
  endif()
  set(result "")
  foreach(index RANGE ${first} ${last})
    math(EXPR at "${index} - 1")
    list(GET lines ${at} line)
    string(APPEND result "${line}\n")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Sets <out> to the identifier a reference's name stands for: its last
# identifier once a call's parentheses are dropped (`A::b(c)` gives b).
function(orvo_doc_line_symbol name out)
  string(REGEX REPLACE "\\(.*$" "" name "${name}")
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${name}")
  set(last "")
  if(identifiers)
    list(GET identifiers -1 last)
  endif()
  set(${out} "${last}" PARENT_SCOPE)
endfunction()

# Resolves <ref> (a path as written) to a path below <root>, or "" .
function(orvo_doc_line_resolve root ref base all_files out)
  string(REGEX MATCH "^[^/]+" top "${ref}")
  if(top IN_LIST ORVO_DOC_LINE_TOPS OR EXISTS "${root}/${ref}")
    if(EXISTS "${root}/${ref}" AND NOT IS_DIRECTORY "${root}/${ref}")
      set(${out} "${ref}" PARENT_SCOPE)
    else()
      set(${out} "" PARENT_SCOPE)
    endif()
    return()
  endif()
  set(dir "${base}")
  while(NOT dir STREQUAL "")
    if(EXISTS "${root}/${dir}/${ref}" AND NOT IS_DIRECTORY "${root}/${dir}/${ref}")
      set(${out} "${dir}/${ref}" PARENT_SCOPE)
      return()
    endif()
    string(REGEX MATCH "^(.*)/[^/]+$" parent "${dir}")
    set(dir "${CMAKE_MATCH_1}")
    if(parent STREQUAL "")
      set(dir "")
    endif()
  endwhile()
  set(found "")
  foreach(candidate IN LISTS all_files)
    if(candidate MATCHES "(^|/)${ref}$")
      list(APPEND found "${candidate}")
    endif()
  endforeach()
  list(LENGTH found n)
  if(n EQUAL 1)
    set(${out} "${found}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(orvo_check_doc_lines root documents out)
  orvo_tree_files(all_files "${root}" FOLDERS ${ORVO_DOC_LINE_TOPS}
    PATTERNS *.cpp *.h *.cmake CMakeLists.txt RELATIVE)
  set(problems "")
  foreach(document IN LISTS documents)
    if(NOT EXISTS "${root}/${document}")
      continue()
    endif()
    file(READ "${root}/${document}" text)
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(base "")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX MATCHALL "[A-Za-z0-9_./-]+\\.(cpp|h|cmake|txt|md):[0-9]+(-[0-9]+)?" refs
        "${line}")
      # The references that name what they point at, as "<reference> <name>".
      string(REGEX MATCHALL "`[^`]+` \\(`[A-Za-z0-9_./-]+\\.(cpp|h|cmake|txt|md):[0-9]+(-[0-9]+)?`" named
        "${line}")
      set(named_refs "")
      foreach(pair IN LISTS named)
        string(REGEX MATCH "^`([^`]+)` \\(`([^`]+)`$" parts "${pair}")
        orvo_doc_line_symbol("${CMAKE_MATCH_1}" symbol)
        list(APPEND named_refs "${CMAKE_MATCH_2} ${symbol}")
      endforeach()
      foreach(ref IN LISTS refs)
        string(REGEX MATCH "^(.+):([0-9]+)(-([0-9]+))?$" parts "${ref}")
        set(path "${CMAKE_MATCH_1}")
        set(first "${CMAKE_MATCH_2}")
        set(last "${CMAKE_MATCH_4}")
        if(last STREQUAL "")
          set(last "${first}")
        endif()
        orvo_doc_line_resolve("${root}" "${path}" "${base}" "${all_files}" file)
        if(file STREQUAL "")
          list(APPEND problems "${document}:${number}: ${ref}: no such file")
          continue()
        endif()
        string(REGEX MATCH "^[^/]+" top "${path}")
        if(top IN_LIST ORVO_DOC_LINE_TOPS)
          get_filename_component(base "${file}" DIRECTORY)
        endif()
        string(MAKE_C_IDENTIFIER "count_${file}" key)
        if(NOT DEFINED ${key})
          orvo_doc_line_count("${root}/${file}" ${key})
        endif()
        if(first EQUAL 0 OR last LESS first OR last GREATER ${${key}})
          list(APPEND problems
            "${document}:${number}: ${ref}: ${file} has ${${key}} lines")
          continue()
        endif()
        foreach(named_ref IN LISTS named_refs)
          if(NOT named_ref MATCHES "^([^ ]+) (.*)$" OR NOT CMAKE_MATCH_1 STREQUAL ref)
            continue()
          endif()
          set(symbol "${CMAKE_MATCH_2}")
          if(symbol STREQUAL "")
            continue()
          endif()
          orvo_doc_line_text("${root}" "${file}" ${first} ${last} shown)
          if(NOT shown MATCHES "(^|[^A-Za-z0-9_])${symbol}([^A-Za-z0-9_]|$)")
            list(APPEND problems "${document}:${number}: ${ref}: `${symbol}` is not on that line")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/engine/a/deep/x.cpp" "1\nvoid Foo::run() { [x]; }\n3 runner\n")
  file(WRITE "${WORK}/engine/a/y.cpp" "1\n2\n3\n4")
  file(WRITE "${WORK}/game/z/only.h" "1\n2\n")
  # Each case: a document line and whether the check must refuse it.
  set(cases
    "`engine/a/deep/x.cpp:3`|ok"
    "`engine/a/deep/x.cpp:4`|bad"
    "`engine/a/deep/x.cpp:0`|bad"
    "`engine/a/deep/x.cpp:2-4`|bad"
    "`engine/a/deep/x.cpp:3-2`|bad"
    "`engine/a/gone.cpp:1`|bad"
    "`engine/a/deep/x.cpp:1`, `y.cpp:4`|ok"
    "`engine/a/deep/x.cpp:1`, `y.cpp:5`|bad"
    "`only.h:2`|ok"
    "`x.cpp:1` and `only.h:3`|bad"
    "`nowhere.cpp:1`|bad"
    # A named reference holds its name on the line, or in the range.
    "`Foo::run()` (`engine/a/deep/x.cpp:2`)|ok"
    "`run` (`engine/a/deep/x.cpp:1-2`, every frame)|ok"
    "`Foo::run()` (`engine/a/deep/x.cpp:3`)|bad"
    "`run` (`engine/a/deep/x.cpp:1`)|bad"
    "`Foo::walk` (`engine/a/deep/x.cpp:2`)|bad"
    "`Foo::run()` (`engine/a/deep/x.cpp:9`)|bad"
    # A name that is not followed by its reference in parentheses is prose.
    "`walk` at `engine/a/deep/x.cpp:2`|ok")
  set(failures "")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 line)
    list(GET fields 1 expected)
    file(WRITE "${WORK}/docs/map.md" "# Map\n${line}\n")
    orvo_check_doc_lines("${WORK}" "docs/map.md" problems)
    if(expected STREQUAL "ok" AND problems)
      list(APPEND failures "refused ${line}: ${problems}")
    elseif(expected STREQUAL "bad" AND NOT problems)
      list(APPEND failures "passed ${line}")
    endif()
  endforeach()
  if(failures)
    list(JOIN failures "\n  " shown)
    message(FATAL_ERROR "doc line check cases failed:\n  ${shown}")
  endif()
  return()
endif()

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check_doc_lines.cmake")
endif()
orvo_check_doc_lines("${ROOT}" "${ORVO_DOC_LINE_DOCUMENTS}" problems)
if(problems)
  list(JOIN problems "\n  " shown)
  message(FATAL_ERROR "line references that miss their file or their name:\n  ${shown}")
endif()
