# Helpers shared by every subsystem folder: one static library per folder,
# its tests in one executable per label.

include(${CMAKE_CURRENT_LIST_DIR}/Warnings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/library_graph.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/header_alone_source.cmake)

# Libraries compile their sources in batches (unity build): the shared
# headers are parsed once per batch, which keeps clean builds short on small
# machines. Names in anonymous namespaces must therefore be unique within a
# folder. -DORVO_UNITY=OFF compiles file by file.
option(ORVO_UNITY "Compile each library's sources in batches" ON)
set(ORVO_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build (0: the whole library)")
# Test programs too: test files are most of the compile work. Helpers that
# several test files need live once in a shared header (testing/ or the
# folder's own *_support.h), so names stay unique within each program.
option(ORVO_UNITY_TESTS "Compile each test program's sources in batches" ON)
# Batches hide a file that leans on what a neighbour in its batch included:
# every library header is also compiled on its own (twice in one file, so a
# missing #pragma once shows too), in the target orvo_headers_alone
# (./test.sh builds it in its sanitizer build, beside the tests). Headers
# are where such a lean spreads to every includer; -DORVO_UNITY=OFF checks
# the sources as well, at the cost of a build. (layering.HeaderAloneCases
# shows the form refusing both faults.)
option(ORVO_HEADERS_ALONE "Compile each library header on its own" ON)

# orvo_unity_sources(<name> <out-var> <sources...>)
# Writes the batch files of a unity build and returns them (with the original
# sources marked as headers, so IDEs still list them). The batches include
# their sources relative to the project folder, never by absolute path, so
# ccache finds the same batch in another clone of the tree.
function(orvo_unity_sources name out_var)
  set(batch_size ${ORVO_UNITY_BATCH})
  set(in_tree 0)
  foreach(source ${ARGN})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(NOT relative MATCHES "^\\.\\.")
      math(EXPR in_tree "${in_tree} + 1")
    endif()
  endforeach()
  if(in_tree EQUAL 0)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  if(batch_size LESS_EQUAL 0)
    set(batch_size ${in_tree})
  endif()
  # A last batch of a quarter of the size or less joins the one before it:
  # every batch parses the shared headers anew, which for a batch of one or
  # two files costs more than compiling the files themselves.
  math(EXPR remainder "${in_tree} % ${batch_size}")
  math(EXPR merge_limit "${batch_size} / 4")
  set(last_full_batch -1)
  if(in_tree GREATER batch_size AND remainder GREATER 0 AND NOT remainder GREATER merge_limit)
    math(EXPR last_full_batch "${in_tree} / ${batch_size} - 1")
  endif()
  set(result)
  set(batch 0)
  set(in_batch 0)
  set(text "")
  foreach(source ${ARGN})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative MATCHES "^\\.\\.")
      # Generated sources outside the tree compile on their own.
      list(APPEND result ${source})
      continue()
    endif()
    string(APPEND text "#include \"${relative}\"\n")
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND result ${source})
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size AND NOT batch EQUAL last_full_batch)
      set(unity ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${batch}.cpp)
      file(CONFIGURE OUTPUT ${unity} CONTENT "${text}")
      list(APPEND result ${unity})
      math(EXPR batch "${batch} + 1")
      set(in_batch 0)
      set(text "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    set(unity ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${batch}.cpp)
    file(CONFIGURE OUTPUT ${unity} CONTENT "${text}")
    list(APPEND result ${unity})
  endif()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# orvo_library(<target> [DEPS <libs...>] [PRIVATE_DEPS <libs...>]
#              [TEST_DEPS <libs...>] [ENGINE_PARTS] [FRESH_PROCESS <Suite.Case...>]
#              [OWN_ENTRIES <Suite.Case...>] [GL_SHARDS <n>])
# Builds every .cpp of the calling folder and its subfolders (grouped by
# concern) into a static library; tests/ folders hold the test programs.
# DEPS are the libraries of lower layers it builds on: dependencies point one
# way, so no library lists one that lists it. TEST_DEPS are linked only into
# its test programs; with ENGINE_PARTS the test programs also fill the
# engine's slots for the layers above the runtime (engine/setup) before
# main, as a program does, so tests meet the engine a program meets.
# OWN_ENTRIES are cases the folder registers with CTest itself (one entry per
# shipped file, say): whole runs of the program leave them out. GL_SHARDS
# splits the GL program's whole run into that many entries where programs
# run whole only (orvo_register_tests).
function(orvo_library target)
  cmake_parse_arguments(ARG "ENGINE_PARTS" "GL_SHARDS" "DEPS;PRIVATE_DEPS;TEST_DEPS;FRESH_PROCESS;OWN_ENTRIES" ${ARGN})
  # Each library's folder, for the check of its includes against its DEPS
  # (orvo_layering_tests).
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ORVO_LIBRARY_FOLDERS "${target} ${folder}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  # A program's entry (main.cpp) belongs to its executable, not the library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A folder whose first sources are still to come.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  if(ORVO_UNITY)
    orvo_unity_sources(${target} sources ${sources})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${ORVO_WARNINGS} ${ORVO_LIBRARY_OPTIONS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ORVO_HEADERS_ALONE)
    orvo_headers_alone(${target} "${ARG_PRIVATE_DEPS}")
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    set(test_deps ${ARG_TEST_DEPS})
    set(test_sources)
    if(ARG_ENGINE_PARTS)
      list(APPEND test_deps orvo_setup)
      # Compiled once for every such program (each used to compile its own
      # copy, under the test programs' precompiled header at that).
      if(NOT TARGET orvo_test_engine_parts)
        add_library(orvo_test_engine_parts OBJECT ${ORVO_TEST_ENGINE_PARTS_SOURCE})
        orvo_test_compile_options(orvo_test_engine_parts)
        target_link_libraries(orvo_test_engine_parts PRIVATE orvo_setup)
      endif()
      list(APPEND test_sources $<TARGET_OBJECTS:orvo_test_engine_parts>)
    endif()
    orvo_tests(${target} "${test_deps}" "${test_sources}" FRESH_PROCESS ${ARG_FRESH_PROCESS}
      OWN_ENTRIES ${ARG_OWN_ENTRIES} GL_SHARDS ${ARG_GL_SHARDS})
  endif()
endfunction()

# orvo_headers_alone(<library> <private libraries>)
# One source per header of the calling folder and its subfolders (tests/
# aside) that includes it twice and nothing else; orvo_headers_alone_target
# compiles them all once every library is known.
function(orvo_headers_alone target private_libraries)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER headers EXCLUDE REGEX "/tests/")
  foreach(header ${headers})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER ${relative} name)
    set(source ${PROJECT_BINARY_DIR}/headers_alone/${name}.cpp)
    orvo_header_alone_content(${relative} content)
    file(CONFIGURE OUTPUT ${source} CONTENT "${content}")
    set_property(GLOBAL APPEND PROPERTY ORVO_HEADERS_ALONE_SOURCES ${source})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORVO_HEADERS_ALONE_LIBRARIES ${target} ${private_libraries})
endfunction()

# The target orvo_headers_alone: every library header
# on its own, without optimisation or debug information, with the include
# folders and links of every library. (A precompiled standard library made
# it slower: each of the few hundred sources loads the large file anew.)
function(orvo_headers_alone_target)
  get_property(sources GLOBAL PROPERTY ORVO_HEADERS_ALONE_SOURCES)
  get_property(libraries GLOBAL PROPERTY ORVO_HEADERS_ALONE_LIBRARIES)
  if(NOT sources)
    return()
  endif()
  list(REMOVE_DUPLICATES libraries)
  add_library(orvo_headers_alone OBJECT ${sources})
  target_compile_options(orvo_headers_alone PRIVATE ${ORVO_WARNINGS} -O0 -g0)
  foreach(library IN LISTS libraries)
    if(TARGET ${library} AND NOT library MATCHES "::")
      # Include folders a library added for itself after orvo_library.
      target_include_directories(orvo_headers_alone PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    endif()
  endforeach()
  target_link_libraries(orvo_headers_alone PRIVATE ${libraries})
endfunction()
if(ORVO_HEADERS_ALONE)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvo_headers_alone_target)
endif()

# Test programs of ENGINE_PARTS libraries: the engine's slots are filled
# before main, like the program does first thing.
set(ORVO_TEST_ENGINE_PARTS_SOURCE ${PROJECT_BINARY_DIR}/generated/test_engine_parts.cpp)
file(CONFIGURE OUTPUT ${ORVO_TEST_ENGINE_PARTS_SOURCE} CONTENT [=[
#include "engine/setup/engine_setup.h"
namespace {
const bool engineParts = (Orvo::installEngineParts(), true);
}  // namespace
]=])

# Every test program starts headless with the built data folder known, also
# when it is run by hand: the environment defaults are set before main unless
# the caller set them already.
# A build may read the data folder another build made (-DORVO_TEST_DATA_FROM=
# <other build>/run): ./test.sh's sanitizer build reads the normal build's,
# since the data is the same whichever build packs it, and packing it there
# ran its tools (sanitizer-built) a second time. Its tests then wait for no
# data build of their own; the other build must have made it first.
set(ORVO_TEST_DATA_FROM "" CACHE PATH "Data folder of another build for the tests (empty: this build's run/)")
if(ORVO_TEST_DATA_FROM)
  set(ORVO_TEST_DATA_DIR ${ORVO_TEST_DATA_FROM})
else()
  set(ORVO_TEST_DATA_DIR ${PROJECT_BINARY_DIR}/run)
endif()
set(ORVO_TEST_ENVIRONMENT_SOURCE ${PROJECT_BINARY_DIR}/generated/test_environment.cpp)
file(WRITE ${ORVO_TEST_ENVIRONMENT_SOURCE}.in [=[
#include <cstdlib>
namespace {
struct TestEnvironment {
    TestEnvironment()
    {
        setenv("ORVO_TEST_DATA", "@ORVO_TEST_DATA_DIR@", 0);
        // Golden pictures of the tests live in the source tree.
        setenv("ORVO_SOURCE_DIR", "@PROJECT_SOURCE_DIR@", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
};
const TestEnvironment testEnvironment;
}  // namespace
]=])
configure_file(${ORVO_TEST_ENVIRONMENT_SOURCE}.in ${ORVO_TEST_ENVIRONMENT_SOURCE} @ONLY)

# How CTest runs the test programs:
#   mixed    (default) a program of plain tests runs whole, as one entry; GL
#            and audio programs run each case in a process of its own and,
#            once more, whole (GL ones ORVO_TEST_REPEAT times in one
#            process, once unless asked for more), so state that one case
#            leaves for the next cannot hide behind a process per case.
#   case     every case in a process of its own (for developers: ctest -R
#            picks single cases).
#   program  every program runs whole, once (the sanitizer pass).
# A case that needs a fresh process of its own is named in the folder's
# FRESH_PROCESS list (orvo_library): whole runs leave it out and it gets an
# entry of its own.
set(ORVO_TEST_PROCESSES mixed CACHE STRING "How CTest runs test programs: mixed, case or program")
set_property(CACHE ORVO_TEST_PROCESSES PROPERTY STRINGS mixed case program)
# One whole run already shows state a case leaves for the next; more runs
# (-DORVO_TEST_REPEAT=3) also show state one run leaves for the next.
set(ORVO_TEST_REPEAT 1 CACHE STRING "Times a GL test program runs whole in one process")

# Every test program compiles against one precompiled header of GoogleTest
# and the standard headers most test files include (made once, by the
# object library orvo_test_pch): each batch parsed them anew, about a fifth
# of a test batch's compile work. The test files still include what they
# use; the libraries' headers are checked on their own without it
# (orvo_headers_alone). -DORVO_TEST_PCH=OFF parses them in every batch.
option(ORVO_TEST_PCH "Compile the test programs with a shared precompiled header" ON)
set(ORVO_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint>
  <cstring> <filesystem> <fstream> <functional> <iterator> <limits> <map> <memory> <optional>
  <random> <set> <sstream> <string> <utility> <vector>)

# The test programs' compile options (orvo_tests), shared with the donor of
# their precompiled header, whose options must be the same.
function(orvo_test_compile_options target)
  # Test programs are compiled without optimisation: they spend their time
  # in the libraries, and optimising every test file costs more build time
  # than it would save. (On CI every target carries line tables only, see
  # the top CMakeLists.txt.)
  target_compile_options(${target} PRIVATE ${ORVO_WARNINGS} -O0)
  if(ORVO_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every test file but the first counts as an included file,
    # so each TEST_F of a fixture in an anonymous namespace would warn
    # about a type of internal linkage in a header; in a batch that is
    # by construction, not a fault.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Sets <out> to TRUE when a target in the usage closure of <target> (what
# its links pass on to its compile) adds compile options or definitions of
# its own, as SDL's pkg-config target adds -D_REENTRANT.
function(orvo_usage_adds_options target out)
  set(seen)
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(options ${current} INTERFACE_COMPILE_OPTIONS)
    get_target_property(definitions ${current} INTERFACE_COMPILE_DEFINITIONS)
    if(options OR definitions)
      if(NOT current MATCHES "^GTest::")
        set(found TRUE)
        break()
      endif()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:...> passes no compile options on.
      if(NOT link MATCHES "^\\$<" AND NOT link STREQUAL "links-NOTFOUND")
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Once every target is known, each test program compiles with the shared
# precompiled header when it has the donor's options: GCC refuses a header
# made without a definition the program has (SDL's -D_REENTRANT), and the
# build treats that as an error, so a program whose links add options goes
# without. Clang (the sanitizer build) stops on such a difference as well,
# so it shares the header on the same terms.
function(orvo_test_pch_all)
  if(NOT ORVO_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  get_property(test_executables GLOBAL PROPERTY ORVO_TEST_EXECUTABLES)
  if(NOT test_executables)
    return()
  endif()
  set(donor_source ${PROJECT_BINARY_DIR}/generated/test_pch.cpp)
  file(CONFIGURE OUTPUT ${donor_source}
    CONTENT "// Makes the precompiled header the test programs share.\n")
  foreach(exe IN LISTS test_executables)
    orvo_usage_adds_options(${exe} adds)
    if(adds)
      # Its links bring options the shared donor lacks (the few platform
      # programs of one or two batches each): a header of its own would
      # cost more than it saves, so it parses them as before.
      continue()
    endif()
    if(NOT TARGET orvo_test_pch)
      add_library(orvo_test_pch OBJECT ${donor_source})
      orvo_test_compile_options(orvo_test_pch)
      target_link_libraries(orvo_test_pch PRIVATE GTest::gtest)
      target_precompile_headers(orvo_test_pch PRIVATE ${ORVO_TEST_PCH_HEADERS})
    endif()
    target_precompile_headers(${exe} REUSE_FROM orvo_test_pch)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvo_test_pch_all)

# orvo_tests(<library> <extra libraries> <extra sources> [FRESH_PROCESS <Suite.Case...>]
#            [OWN_ENTRIES <Suite.Case...>] [GL_SHARDS <n>])
# The tests/*_test.cpp files of a folder become up to three executables, one
# per label: <library>_test (label <library>), <library>_gl_test for
# *_gl_test.cpp files (label <library>_gl, they need a GL context) and
# <library>_audio_test for *_audio_test.cpp files (label <library>_audio).
# Fewer, larger programs keep the link work of a clean build small. The
# sanitizer options of a program are in tests/sanitizer_options.cpp (plain),
# tests/sanitizer_options_gl.cpp (else testing/sanitizer_options_gl.cpp) or
# tests/sanitizer_options_audio.cpp.
function(orvo_tests library extra_libraries extra_sources)
  cmake_parse_arguments(ARG "" "GL_SHARDS" "FRESH_PROCESS;OWN_ENTRIES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_support.cpp)
  set(plain_sources)
  set(gl_sources)
  set(audio_sources)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    if(name MATCHES "_gl_test$")
      list(APPEND gl_sources ${test_source})
    elseif(name MATCHES "_audio_test$")
      list(APPEND audio_sources ${test_source})
    else()
      list(APPEND plain_sources ${test_source})
    endif()
  endforeach()
  set(all_tests)
  foreach(kind plain gl audio)
    if(NOT ${kind}_sources)
      continue()
    endif()
    # One label per test (the test-discovery script of CMake 3.25 cannot
    # pass lists through).
    if(kind STREQUAL "plain")
      set(exe ${library}_test)
      set(label ${library})
      set(options_source ${CMAKE_CURRENT_SOURCE_DIR}/tests/sanitizer_options.cpp)
    else()
      set(exe ${library}_${kind}_test)
      set(label ${library}_${kind})
      set(options_source ${CMAKE_CURRENT_SOURCE_DIR}/tests/sanitizer_options_${kind}.cpp)
    endif()
    set(sources ${${kind}_sources} ${helpers})
    if(NOT EXISTS ${options_source} AND kind STREQUAL "gl")
      # Most GL programs share the options for Mesa's llvmpipe.
      set(options_source ${PROJECT_SOURCE_DIR}/testing/sanitizer_options_gl.cpp)
    endif()
    if(EXISTS ${options_source})
      list(APPEND sources ${options_source})
    endif()
    if(ORVO_UNITY_TESTS)
      # Test files are most of the compile work: they are batched like the
      # libraries' sources, so helper names in anonymous namespaces must be
      # unique within a program.
      orvo_unity_sources(${exe} sources ${sources})
    endif()
    if(NOT TARGET orvo_test_environment)
      # One object for every test program: compiled per program, under the
      # precompiled header, it cost 3 s of CPU each time.
      add_library(orvo_test_environment OBJECT ${ORVO_TEST_ENVIRONMENT_SOURCE})
      orvo_test_compile_options(orvo_test_environment)
    endif()
    add_executable(${exe} ${sources} $<TARGET_OBJECTS:orvo_test_environment> ${extra_sources})
    orvo_test_compile_options(${exe})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${library} ${extra_libraries} orvo_test_support)
    set(shards 1)
    if(kind STREQUAL "gl" AND ARG_GL_SHARDS)
      set(shards ${ARG_GL_SHARDS})
    endif()
    orvo_register_tests(${exe} ${library} ${label} ${kind} "${ARG_FRESH_PROCESS}" "${ARG_OWN_ENTRIES}" ${shards})
    list(APPEND all_tests ${exe})
    set_property(GLOBAL APPEND PROPERTY ORVO_TEST_EXECUTABLES ${exe})
  endforeach()
  if(all_tests)
    add_custom_target(${library}_tests DEPENDS ${all_tests})
  endif()
endfunction()

# Registers the cases of one test program with CTest as ORVO_TEST_PROCESSES
# says. The cases in fresh get an entry of their own; those in own are the
# folder's to register. Where the program runs whole only (no entry per
# case), shards > 1 splits its whole run into that many entries
# <exe>.shard<i>, each running every shards-th case through GoogleTest's
# own sharding (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX): the one link runs
# side by side on several cores, and every case still runs once, in a run
# with other cases after it. (Beside entries per case the whole run stays
# one, where it shows state any case leaves for any later one.)
function(orvo_register_tests exe library label kind fresh own shards)
  set(per_case OFF)
  set(whole OFF)
  set(repeat 1)
  if(ORVO_TEST_PROCESSES STREQUAL "case")
    set(per_case ON)
  elseif(ORVO_TEST_PROCESSES STREQUAL "program" OR kind STREQUAL "plain")
    set(whole ON)
  else()
    set(per_case ON)
    if(kind STREQUAL "gl")
      set(whole ON)
      set(repeat ${ORVO_TEST_REPEAT})
    endif()
  endif()
  if(per_case)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_PREFIX "${library}."
      PROPERTIES LABELS ${label})
  endif()
  if(whole)
    set(filter "*")
    set(left_out ${fresh} ${own})
    if(left_out)
      list(JOIN left_out ":" left_out_filter)
      set(filter "*-${left_out_filter}")
    endif()
    set(name ${exe})
    if(per_case)
      set(name ${exe}.whole)
    endif()
    set(names)
    if(per_case OR shards LESS_EQUAL 1)
      add_test(NAME ${name} COMMAND ${exe} --gtest_filter=${filter} --gtest_repeat=${repeat}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      list(APPEND names ${name})
    else()
      math(EXPR last_shard "${shards} - 1")
      foreach(shard RANGE ${last_shard})
        add_test(NAME ${name}.shard${shard} COMMAND ${exe} --gtest_filter=${filter} --gtest_repeat=${repeat}
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}.shard${shard} PROPERTIES
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
        list(APPEND names ${name}.shard${shard})
      endforeach()
    endif()
    # A whole run holds many cases, so it is among the longest entries:
    # CTest starts entries of higher cost first, which keeps a fresh build
    # (no timings of an earlier run) from leaving a long program for last
    # while the other cores sit idle. A folder raises it for a program that
    # runs far longer than the rest (game/app).
    set_tests_properties(${names} PROPERTIES LABELS ${label} COST 60)
    if(per_case OR kind STREQUAL "gl")
      # A GL program run whole holds all its cases in one entry: it gets
      # three times the default limit once per run (ctest --timeout applies
      # to one entry), since on two busy cores the application's GL program
      # alone passed 300 seconds. (A shard keeps the whole run's limit: on
      # a loaded machine its share of the cores is no larger.)
      math(EXPR whole_timeout "900 * ${repeat}")
      set_tests_properties(${names} PROPERTIES TIMEOUT ${whole_timeout})
    elseif(repeat GREATER 1)
      # A program run whole several times over gets the default time limit
      # once per run.
      math(EXPR whole_timeout "300 * ${repeat}")
      set_tests_properties(${names} PROPERTIES TIMEOUT ${whole_timeout})
    endif()
    if(NOT per_case)
      foreach(case ${fresh})
        add_test(NAME ${library}.${case} COMMAND ${exe} --gtest_filter=${case}
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${library}.${case} PROPERTIES LABELS ${label})
      endforeach()
    endif()
  endif()
endfunction()

# Tests read the built data (ORVO_TEST_DATA): once every folder is known,
# every test executable depends on the data build when there is one.
function(orvo_tests_depend_on_data)
  if(ORVO_TEST_DATA_FROM)
    return()
  endif()
  get_property(test_executables GLOBAL PROPERTY ORVO_TEST_EXECUTABLES)
  foreach(data orvo_data orvo_intro)
    if(TARGET ${data} AND test_executables)
      foreach(exe ${test_executables})
        add_dependencies(${exe} ${data})
      endforeach()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvo_tests_depend_on_data)

# The layering holds by test: the graph of every target's links (whether
# made by orvo_library or by a plain target_link_libraries call) is checked
# for cycles, and for FFmpeg below the engine's core; engine and game
# sources are checked for includes that reach past platform/, and the
# folders inside the libraries of ORVO_FOLDER_ORDERS for includes that point
# up their folder order, the object and render managers for includes of
# their own kinds, the units of engine/scene and engine/render for includes
# in a cycle (cmake/check_folder_order.cmake); engine/scene and engine/render
# for reference counts kept by hand (cmake/check_hand_counts.cmake). The
# registrations below name the other checks.
function(orvo_layering_tests)
  set(graph_file ${PROJECT_BINARY_DIR}/layering/library_graph.txt)
  orvo_write_library_graph(${PROJECT_SOURCE_DIR} ${graph_file})
  add_test(NAME layering.LibrariesLinkOneWay
    COMMAND ${CMAKE_COMMAND} -DGRAPH=${graph_file} "-DPLAIN=orvo_core;platform_os;platform_math"
      -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_test(NAME layering.NoThirdPartyIncludeAbovePlatform
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_test(NAME layering.IncludeCheckCases
    COMMAND ${CMAKE_COMMAND} -DSELF_TEST=ON -DWORK=${PROJECT_BINARY_DIR}/layering/include_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  # The folder orders, the kind tables and the unit cycles of engine/scene
  # and engine/render; the cases run the same check on made-up trees.
  add_test(NAME layering.FoldersIncludeDownward
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_folder_order.cmake)
  add_test(NAME layering.FolderOrderCases
    COMMAND ${CMAKE_COMMAND} -DSELF_TEST=ON -DWORK=${PROJECT_BINARY_DIR}/layering/folder_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_folder_order.cmake)
  # Includes of another library's headers stay inside the includer's DEPS
  # (cmake/check_library_includes.cmake).
  get_property(library_folders GLOBAL PROPERTY ORVO_LIBRARY_FOLDERS)
  list(JOIN library_folders "\n" library_folders_text)
  set(folders_file ${PROJECT_BINARY_DIR}/layering/library_folders.txt)
  file(CONFIGURE OUTPUT ${folders_file} CONTENT "${library_folders_text}\n")
  add_test(NAME layering.IncludesWithinDeclaredDeps
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DGRAPH=${graph_file} -DFOLDERS=${folders_file}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_library_includes.cmake)
  add_test(NAME layering.LibraryIncludeCases
    COMMAND ${CMAKE_COMMAND} -DSELF_TEST=ON -DWORK=${PROJECT_BINARY_DIR}/layering/library_include_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_library_includes.cmake)
  # The header check's form on headers it has to refuse (one that leans on
  # its includers' includes, one without #pragma once) and pass.
  add_test(NAME layering.HeaderAloneCases
    COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER} -DWORK=${PROJECT_BINARY_DIR}/layering/header_alone_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_header_alone_cases.cmake)
  add_test(NAME layering.GraphReadsPlainLinks
    COMMAND ${CMAKE_COMMAND} -DWORK=${PROJECT_BINARY_DIR}/layering/graph_probe
      -P ${PROJECT_SOURCE_DIR}/cmake/check_graph_reading.cmake)
  # The map's `file.cpp:NNN` references name files that exist and lines
  # inside them (cmake/check_doc_lines.cmake).
  add_test(NAME layering.MapLinesInsideFiles
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_doc_lines.cmake)
  add_test(NAME layering.MapLineCases
    COMMAND ${CMAKE_COMMAND} -DSELF_TEST=ON -DWORK=${PROJECT_BINARY_DIR}/layering/doc_line_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_doc_lines.cmake)
  # engine/scene and engine/render hold counted objects with Ref<> and
  # RefList<>, not with addRef()/release() by hand (cmake/check_hand_counts.cmake).
  add_test(NAME layering.SceneAndRenderHoldWithRef
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_hand_counts.cmake)
  add_test(NAME layering.HandCountCases
    COMMAND ${CMAKE_COMMAND} -DSELF_TEST=ON -DWORK=${PROJECT_BINARY_DIR}/layering/hand_count_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_hand_counts.cmake)
  set_tests_properties(layering.LibrariesLinkOneWay layering.NoThirdPartyIncludeAbovePlatform
    layering.IncludeCheckCases layering.FoldersIncludeDownward layering.FolderOrderCases
    layering.GraphReadsPlainLinks layering.MapLinesInsideFiles layering.MapLineCases
    layering.IncludesWithinDeclaredDeps layering.LibraryIncludeCases layering.HeaderAloneCases
    layering.SceneAndRenderHoldWithRef layering.HandCountCases
    PROPERTIES LABELS layering)
  # The graph check itself, on small graphs it has to refuse: a cycle
  # through three libraries, a library that lists itself, and FFmpeg reached
  # from the core through a lower library.
  set(bad_graphs
    "Cycle|a b\nb c\nc a\n"
    "SelfLink|a a\n"
    "FfmpegBelowCore|orvo_core low\nlow PkgConfig::FFMPEG\nplatform_os\nplatform_math\n")
  foreach(case IN LISTS bad_graphs)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 content)
    set(case_file ${PROJECT_BINARY_DIR}/layering/graph_${name}.txt)
    file(CONFIGURE OUTPUT ${case_file} CONTENT "${content}")
    add_test(NAME layering.GraphCheckRefuses${name}
      COMMAND ${CMAKE_COMMAND} -DGRAPH=${case_file} "-DPLAIN=orvo_core;platform_os;platform_math"
        -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
    set_tests_properties(layering.GraphCheckRefuses${name} PROPERTIES LABELS layering WILL_FAIL TRUE)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvo_layering_tests)
