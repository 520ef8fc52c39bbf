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
# In the folders of ORVO_UNIT_CYCLE_FOLDERS no two units include each other,
# directly or through others: a unit is a file name without its extension
# (x.h and x.cpp are unit x; a subfolder's files are units of their own,
# tests/ folders aside), and unit A uses unit B when a file of A includes
# B's header with a quoted include. Each cycle fails with its units and
# their includes among each other, unless an entry of
# ORVO_UNIT_CYCLE_EXCEPTIONS lists all of them; an entry that covers no
# cycle any more fails too, to be removed.
#
#   cmake -DROOT=<source folder> -P check_folder_order.cmake
#       checks the libraries of ORVO_FOLDER_ORDERS, the kind tables and the
#       unit cycles, lists each offending include or cycle, fails.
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

# Folders whose units form no cycle (see above).
set(ORVO_UNIT_CYCLE_FOLDERS "engine/scene" "engine/render")

# Cycles still to break, as "<folder>=<unit>,<unit>,...": a cycle passes
# while one entry lists all of its units.
set(ORVO_UNIT_CYCLE_EXCEPTIONS)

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

# Sets <out> to the list of "<folder>: reason" for the unit cycles of
# <folders> in <root> that <exceptions> do not cover (see above), and for
# the exceptions that cover no cycle.
function(orvo_check_unit_cycles root folders exceptions out)
  set(problems)
  foreach(folder IN LISTS folders)
    orvo_tree_files(files "${root}" FOLDERS "${folder}" NO_TESTS)
    set(units)
    foreach(file IN LISTS files)
      file(RELATIVE_PATH inside "${root}/${folder}" "${file}")
      string(REGEX REPLACE "\\.[^./]+$" "" unit "${inside}")
      list(APPEND units "${unit}")
    endforeach()
    list(REMOVE_DUPLICATES units)
    foreach(unit IN LISTS units)
      set(uses_${unit})
    endforeach()
    # Unit A uses unit B: a file of A includes B's header.
    foreach(file IN LISTS files)
      file(RELATIVE_PATH inside "${root}/${folder}" "${file}")
      string(REGEX REPLACE "\\.[^./]+$" "" unit "${inside}")
      orvo_quoted_includes("${file}" includes)
      foreach(entry IN LISTS includes)
        if(entry MATCHES "^[0-9]+\\|${folder}/(.+)\\.[^./]+$")
          set(used "${CMAKE_MATCH_1}")
          if(NOT used STREQUAL unit AND used IN_LIST units AND NOT used IN_LIST uses_${unit})
            list(APPEND uses_${unit} "${used}")
          endif()
        endif()
      endforeach()
    endforeach()
    # Every unit each unit reaches through its uses.
    foreach(unit IN LISTS units)
      orvo_reached(uses_ "${unit}" reaches_${unit})
    endforeach()
    # A cycle: a unit that reaches itself, with every unit it reaches that
    # reaches it back.
    set(in_cycles)
    foreach(unit IN LISTS units)
      if(unit IN_LIST in_cycles OR NOT unit IN_LIST reaches_${unit})
        continue()
      endif()
      set(cycle)
      foreach(other IN LISTS reaches_${unit})
        if(unit IN_LIST reaches_${other})
          list(APPEND cycle "${other}")
        endif()
      endforeach()
      list(SORT cycle)
      list(APPEND in_cycles ${cycle})
      set(covered FALSE)
      foreach(exception IN LISTS exceptions)
        if(NOT exception MATCHES "^${folder}=(.*)$")
          continue()
        endif()
        string(REPLACE "," ";" allowed "${CMAKE_MATCH_1}")
        set(outside ${cycle})
        list(REMOVE_ITEM outside ${allowed})
        if(NOT outside)
          set(covered TRUE)
        endif()
      endforeach()
      if(covered)
        continue()
      endif()
      set(lines)
      foreach(member IN LISTS cycle)
        set(inside_uses)
        foreach(used IN LISTS uses_${member})
          if(used IN_LIST cycle)
            list(APPEND inside_uses "${used}")
          endif()
        endforeach()
        list(SORT inside_uses)
        list(JOIN inside_uses ", " uses_text)
        list(APPEND lines "    ${member} -> ${uses_text}")
      endforeach()
      list(LENGTH cycle count)
      list(JOIN cycle ", " cycle_text)
      list(JOIN lines "\n" lines_text)
      list(APPEND problems "${root}/${folder}: ${count} units include each other in a cycle: ${cycle_text}\n${lines_text}")
    endforeach()
    foreach(exception IN LISTS exceptions)
      if(NOT exception MATCHES "^${folder}=(.*)$")
        continue()
      endif()
      string(REPLACE "," ";" allowed "${CMAKE_MATCH_1}")
      set(cycling)
      foreach(unit IN LISTS allowed)
        if(unit IN_LIST in_cycles)
          list(APPEND cycling "${unit}")
        endif()
      endforeach()
      if(NOT cycling)
        list(APPEND problems "${root}/${folder}: the cycle exception \"${exception}\" covers no cycle any more: remove it")
      endif()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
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
  orvo_include_cases(orvo_probe_folder_order "${folder_order_cases}" failures)
  set(kind_table_cases
    "lib/reg.cpp|lib/kind.h|bad"
    "lib/reg.h|lib/kind.h|bad"
    "lib/reg.cpp|lib/reg.h|ok"
    "lib/reg.cpp|lib/base.h|ok"
    "lib/other.cpp|lib/kind.h|ok"
    "lib/reg.cpp|lib/excused.h|ok"
    "lib/reg.h|lib/excused.h|bad")
  orvo_include_cases(orvo_probe_kind_table "${kind_table_cases}" failures)
  # Unit cycles in the folder "lib": each case "<ok or bad>|<exception or
  # ->|<file>><included header> ...", the files written with those
  # includes.
  function(orvo_probe_unit_cycles case out)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 1 exception)
    list(GET fields 2 includes)
    if(exception STREQUAL "-")
      set(exception "")
    endif()
    file(REMOVE_RECURSE "${WORK}")
    string(REPLACE " " ";" includes "${includes}")
    foreach(include IN LISTS includes)
      string(REPLACE ">" ";" pair "${include}")
      list(GET pair 0 file)
      list(GET pair 1 header)
      file(APPEND "${WORK}/${file}" "#include \"${header}\"\n")
    endforeach()
    orvo_check_unit_cycles("${WORK}" "lib" "${exception}" problems)
    set(${out} "${problems}" PARENT_SCOPE)
  endfunction()
  set(unit_cycle_cases
    "ok|-|lib/a.cpp>lib/a.h lib/a.cpp>lib/b.h lib/b.h>lib/c.h lib/c.cpp>lib/c.h"
    "bad|-|lib/a.cpp>lib/b.h lib/b.cpp>lib/a.h"
    "bad|-|lib/a.h>lib/b.h lib/b.h>lib/c.h lib/c.cpp>lib/a.h"
    "bad|-|lib/sub/a.cpp>lib/b.h lib/b.cpp>lib/sub/a.h"
    "ok|-|lib/a.cpp>lib/tests/helper.h lib/tests/helper.h>lib/a.h"
    "ok|-|lib/a.cpp>other/b.h other/b.cpp>lib/a.h"
    "ok|lib=a,b|lib/a.cpp>lib/b.h lib/b.cpp>lib/a.h"
    "ok|lib=a,b,c|lib/a.cpp>lib/b.h lib/b.cpp>lib/a.h"
    "bad|lib=a,b|lib/a.cpp>lib/b.h lib/b.cpp>lib/c.h lib/c.h>lib/a.h"
    "bad|lib=a,b|lib/a.cpp>lib/b.h lib/b.cpp>lib/a.h lib/c.cpp>lib/d.h lib/d.cpp>lib/c.h"
    "bad|lib=a,b|lib/a.cpp>lib/b.h")
  foreach(case IN LISTS unit_cycle_cases)
    string(REGEX MATCH "^[a-z]+" expected "${case}")
    orvo_probe_unit_cycles("${case}" problems)
    orvo_expect_verdict("${problems}" "${expected}" "unit cycles '${case}'" failures)
  endforeach()
  # The report names the units of a cycle and their includes among them.
  orvo_probe_unit_cycles("bad|-|lib/a.h>lib/b.h lib/b.h>lib/c.h lib/c.cpp>lib/a.h lib/c.cpp>lib/d.h" problems)
  if(NOT problems MATCHES "3 units include each other in a cycle: a, b, c\n" OR NOT problems MATCHES "\n +c -> a$")
    message(SEND_ERROR "a cycle's report does not name its units: ${problems}")
    math(EXPR failures "${failures} + 1")
  endif()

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
orvo_check_unit_cycles("${ROOT}" "${ORVO_UNIT_CYCLE_FOLDERS}" "${ORVO_UNIT_CYCLE_EXCEPTIONS}" cycle_problems)
list(APPEND problems ${cycle_problems})
orvo_fail_on_problems("${problems}" "include(s) or cycle(s) against the folder order")
foreach(entry IN LISTS ORVO_FOLDER_ORDERS ORVO_KIND_TABLES)
  message(STATUS "${entry}: held")
endforeach()
foreach(folder IN LISTS ORVO_UNIT_CYCLE_FOLDERS)
  message(STATUS "${folder}: no unit cycle beyond the listed exceptions")
endforeach()
