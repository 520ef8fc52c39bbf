# Shows that a header compiled on its own, as orvo_headers_alone compiles
# each library header, fails where it must: a header that uses what it does
# not include, one without #pragma once; and a sound one passes.
#
#   cmake -DCXX=<C++ compiler> -DWORK=<scratch folder> -P check_header_alone_cases.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/header_alone_source.cmake)

if(NOT CXX OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCXX=<compiler> -DWORK=<scratch folder> -P check_header_alone_cases.cmake")
endif()

# Each case: a header's name, its text and whether it must compile alone.
set(cases
  "sound.h|#pragma once\n#include <string>\nstd::string name()\\\\;\n|ok"
  "leans.h|#pragma once\nstd::string name()\\\\;\n|bad"
  "twice.h|struct Twice {}\\\\;\n|bad"
  "twice_kept.h|#pragma once\nstruct Twice {}\\\\;\n|ok")
file(REMOVE_RECURSE "${WORK}")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  string(REPLACE "\\;" ";" text "${text}")
  file(WRITE "${WORK}/lib/${name}" "${text}")
  orvo_header_alone_content("lib/${name}" source)
  file(WRITE "${WORK}/${name}.cpp" "${source}")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${WORK} ${WORK}/${name}.cpp
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(got ok)
  else()
    set(got bad)
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failures "${name} compiled alone is ${got}, expected ${expected}")
  endif()
endforeach()
if(NOT KEEP)
  file(REMOVE_RECURSE "${WORK}")
endif()
if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "header alone cases wrong:\n  ${shown}")
endif()
