# Keeps one direction between the folders inside a library: each library
# below lists its folders from low to high ("<" between ranks, "," between
# folders of one rank, "." for the files of the library's own folder), and a
# file may include the library's headers of its own rank and below only.
# Subfolders count as the folder they lie in (gui/menu/links is menu);
# tests/ folders may include anything; a folder missing from the order fails
# until it gets its place.
#
# A flat library cannot rank folders; there, a factory's kind table keeps
# the factory below its kinds: each entry of ORVO_KIND_TABLES names a unit
# (its .h and .cpp) and the file that lists the unit's kinds, and the unit
# includes none of the headers that file includes (its own aside).
#
#   cmake -DROOT=<source folder> -P check_folder_order.cmake
#       checks the libraries of ORVO_FOLDER_ORDERS, lists each offending
#       include, fails.
#   cmake -DSELF_TEST=ON -DWORK=<scratch folder> -P check_folder_order.cmake
#       runs a small tree of cases through the same check.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/include_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tree_files.cmake)

set(ORVO_FOLDER_ORDERS
  # Rules, undo records and the render primitives know no card; cards know
  # their looks' declarations; styles dress cards; piles hold cards in a
  # style; the card looks, particles and statistics use all of those; the
  # card manager (with its flights) owns the table; the win search copies a
  # dealt table.
  "game/table=rules,undo,render<cards<style<piles<look,particles,stats<.,flight<search"
  # The GUI's core (windows, descriptions, the GUI system) knows no control;
  # controls, menus and tutorials build on it.
  "engine/gui=.<controls,menu,tutorial"
  # Profiles, the story and the game tutorials know nothing of each other;
  # the catalogue of variants reads the profiles; the wiring that connects
  # them all at start-up sits above every one.
  "game/progress=.,story,tutorial<catalogue<wiring"
  # Flat folders: a subfolder has to find its place first.
  "engine/scene=."
  "engine/render=.")

# The object manager and the render manager start their factories with
# tables beside the kinds; neither includes a kind for them.
set(ORVO_KIND_TABLES
  "engine/scene/objekt_manager<engine/scene/objekt_kinds.cpp"
  "engine/render/render_manager<engine/render/render_pass_kinds.cpp")

# Includes that break the order, as "<file>><included header>" relative to
# the source folder: each would be a debt to pay, not a place to add to.
set(ORVO_FOLDER_ORDER_EXCEPTIONS)

# Sets <out> to "<rank>" of <folder> in <order> (see above), or to "".
function(orvo_folder_rank order folder out)
  string(REPLACE "<" ";" ranks "${order}")
  set(rank 0)
  foreach(folders IN LISTS ranks)
    string(REPLACE "," ";" names "${folders}")
    if("${folder}" IN_LIST names)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Sets <out> to the folder of <relative> (a path inside the library): its
# first component, or "." for a file of the library's own folder.
function(orvo_folder_of relative out)
  if(relative MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "." PARENT_SCOPE)
  endif()
endfunction()

# Sets <out> to the list of "file:line: reason" in <root> for the orders
# and exceptions given.
function(orvo_check_folder_order root orders exceptions out)
  set(problems)
  foreach(entry IN LISTS orders)
    string(REPLACE "=" ";" fields "${entry}")
    list(GET fields 0 library)
    list(GET fields 1 order)
    orvo_tree_files(files "${root}" FOLDERS "${library}" NO_TESTS)
    foreach(file IN LISTS files)
      file(RELATIVE_PATH inside "${root}/${library}" "${file}")
      orvo_folder_of("${inside}" folder)
      orvo_folder_rank("${order}" "${folder}" rank)
      if(rank STREQUAL "")
        list(APPEND problems "${file}: folder \"${folder}\" of ${library} has no place in its folder order")
        continue()
      endif()
      file(RELATIVE_PATH from_root "${root}" "${file}")
      orvo_quoted_includes("${file}" includes)
      foreach(entry IN LISTS includes)
        if(NOT entry MATCHES "^([0-9]+)\\|${library}/(.+)$")
          continue()
        endif()
        set(number "${CMAKE_MATCH_1}")
        set(target "${CMAKE_MATCH_2}")
        orvo_folder_of("${target}" target_folder)
        orvo_folder_rank("${order}" "${target_folder}" target_rank)
        if(target_rank STREQUAL "" OR target_rank GREATER rank)
          if(NOT "${from_root}>${library}/${target}" IN_LIST exceptions)
            list(APPEND problems
              "${file}:${number}: \"${library}/${target}\" lies above folder \"${folder}\" (${order})")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

# Sets <out> to the list of "file:line: reason" in <root> for the kind
# tables and exceptions given.
function(orvo_check_kind_tables root tables exceptions out)
  set(problems)
  foreach(entry IN LISTS tables)
    string(REPLACE "<" ";" fields "${entry}")
    list(GET fields 0 unit)
    list(GET fields 1 table)
    if(NOT EXISTS "${root}/${table}")
      list(APPEND problems "${root}/${table}: the kind table of ${unit} is missing")
      continue()
    endif()
    set(kinds)
    orvo_quoted_includes("${root}/${table}" includes)
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[0-9]+\\|" "" header "${line}")
      if(NOT header STREQUAL "${unit}.h")
        list(APPEND kinds "${header}")
      endif()
    endforeach()
    foreach(file IN ITEMS "${unit}.h" "${unit}.cpp")
      if(NOT EXISTS "${root}/${file}")
        continue()
      endif()
      orvo_quoted_includes("${root}/${file}" includes)
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "\\|.*$" "" number "${line}")
        string(REGEX REPLACE "^[0-9]+\\|" "" header "${line}")
        if(header IN_LIST kinds AND NOT "${file}>${header}" IN_LIST exceptions)
          list(APPEND problems "${root}/${file}:${number}: \"${header}\" is a kind of ${table}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # Runs each "<file>|<included header>|<ok or bad>" of <cases>: the file
  # including the header is written below WORK, <probe> (a function of
  # file and out) checks the scratch tree; adds the wrong outcomes to
  # the variable named <count>.
  function(orvo_folder_cases probe cases count)
    set(wrong ${${count}})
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
    set(${count} ${wrong} PARENT_SCOPE)
  endfunction()

  # A library "lib" with the order a<b,c<. and one excused include.
  function(orvo_probe_folder_order file out)
    orvo_check_folder_order("${WORK}" "lib=a<b,c<." "lib/a/excused.cpp>lib/top.h" problems)
    set(${out} "${problems}" PARENT_SCOPE)
  endfunction()
  # A factory "lib/reg" whose table lib/kinds.cpp lists lib/kind.h and
  # lib/excused.h, the latter excused for lib/reg.cpp.
  function(orvo_probe_kind_table file out)
    file(WRITE "${WORK}/lib/kinds.cpp"
      "#include \"lib/reg.h\"\n#include \"lib/kind.h\"\n#include \"lib/excused.h\"\n#include <map>\n")
    orvo_check_kind_tables("${WORK}" "lib/reg<lib/kinds.cpp" "lib/reg.cpp>lib/excused.h" problems)
    set(${out} "${problems}" PARENT_SCOPE)
  endfunction()

  set(failures 0)
  set(folder_order_cases
    "lib/b/one.h|lib/a/low.h|ok"
    "lib/b/one.cpp|lib/c/peer.h|ok"
    "lib/b/one.cpp|lib/b/same.h|ok"
    "lib/b/deep/one.cpp|lib/a/low.h|ok"
    "lib/top.cpp|lib/b/one.h|ok"
    "lib/a/low.cpp|lib/b/one.h|bad"
    "lib/a/deep/low.cpp|lib/c/deep/peer.h|bad"
    "lib/b/one.cpp|lib/top.h|bad"
    "lib/a/low.cpp|lib/z/unlisted.h|bad"
    "lib/z/unlisted.cpp|lib/a/low.h|bad"
    "lib/a/tests/low_test.cpp|lib/top.h|ok"
    "lib/a/excused.cpp|lib/top.h|ok"
    "lib/a/low.cpp|other/top.h|ok")
  orvo_folder_cases(orvo_probe_folder_order "${folder_order_cases}" failures)
  set(kind_table_cases
    "lib/reg.cpp|lib/kind.h|bad"
    "lib/reg.h|lib/kind.h|bad"
    "lib/reg.cpp|lib/reg.h|ok"
    "lib/reg.cpp|lib/base.h|ok"
    "lib/other.cpp|lib/kind.h|ok"
    "lib/reg.cpp|lib/excused.h|ok"
    "lib/reg.h|lib/excused.h|bad")
  orvo_folder_cases(orvo_probe_kind_table "${kind_table_cases}" failures)
  file(REMOVE_RECURSE "${WORK}")
  orvo_check_kind_tables("${WORK}" "lib/reg<lib/kinds.cpp" "" problems)
  if(NOT problems)
    message(SEND_ERROR "a missing kind table passed")
    math(EXPR failures "${failures} + 1")
  endif()
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} folder order cases wrong")
  endif()
  return()
endif()

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check_folder_order.cmake")
endif()
orvo_check_folder_order("${ROOT}" "${ORVO_FOLDER_ORDERS}" "${ORVO_FOLDER_ORDER_EXCEPTIONS}" problems)
orvo_check_kind_tables("${ROOT}" "${ORVO_KIND_TABLES}" "${ORVO_FOLDER_ORDER_EXCEPTIONS}" table_problems)
list(APPEND problems ${table_problems})
if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n" text "${problems}")
  message(FATAL_ERROR "${text}\n${count} include(s) against the folder order")
endif()
foreach(entry IN LISTS ORVO_FOLDER_ORDERS ORVO_KIND_TABLES)
  message(STATUS "${entry}: held")
endforeach()
