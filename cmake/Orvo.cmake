# Helpers shared by every subsystem folder: one static library per folder,
# its tests in one executable per label.

set(ORVO_WARNINGS -Wall -Wextra)

# Libraries compile their sources in batches (unity build): the shared
# headers are parsed once per batch, which keeps clean builds short on small
# machines. Names in anonymous namespaces must therefore be unique within a
# folder. -DORVO_UNITY=OFF compiles file by file.
option(ORVO_UNITY "Compile each library's sources in batches" ON)
set(ORVO_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build (0: the whole library)")

# orvo_unity_sources(<name> <out-var> <sources...>)
# Writes the batch files of a unity build and returns them (with the original
# sources marked as headers, so IDEs still list them). The batches include
# their sources relative to the project folder, never by absolute path, so
# ccache finds the same batch in another clone of the tree.
function(orvo_unity_sources name out_var)
  set(batch_size ${ORVO_UNITY_BATCH})
  list(LENGTH ARGN count)
  if(batch_size LESS_EQUAL 0)
    set(batch_size ${count})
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
    if(in_batch EQUAL batch_size)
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
#              [TEST_DEPS <libs...>] [ENGINE_PARTS])
# Builds every .cpp of the calling folder and its subfolders (grouped by
# concern) into a static library; tests/ folders hold the test programs.
# DEPS are the libraries of lower layers it builds on: dependencies point one
# way, so no library lists one that lists it. TEST_DEPS are linked only into
# its test programs; with ENGINE_PARTS the test programs also fill the
# engine's slots for the layers above the runtime (engine/setup) before
# main, as a program does, so tests meet the engine a program meets.
function(orvo_library target)
  cmake_parse_arguments(ARG "ENGINE_PARTS" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(NOT sources)
    # A folder whose first sources are still to come.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    string(JOIN " " graph_line ${target} ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY ORVO_LIBRARY_GRAPH "${graph_line}")
    return()
  endif()
  if(ORVO_UNITY)
    orvo_unity_sources(${target} sources ${sources})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${ORVO_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  string(JOIN " " graph_line ${target} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ORVO_LIBRARY_GRAPH "${graph_line}")
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    set(test_deps ${ARG_TEST_DEPS})
    set(test_sources)
    if(ARG_ENGINE_PARTS)
      list(APPEND test_deps orvo_setup)
      list(APPEND test_sources ${ORVO_TEST_ENGINE_PARTS_SOURCE})
    endif()
    orvo_tests(${target} "${test_deps}" "${test_sources}")
  endif()
endfunction()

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
set(ORVO_TEST_ENVIRONMENT_SOURCE ${PROJECT_BINARY_DIR}/generated/test_environment.cpp)
file(WRITE ${ORVO_TEST_ENVIRONMENT_SOURCE}.in [=[
#include <cstdlib>
namespace {
struct TestEnvironment {
    TestEnvironment()
    {
        setenv("ORVO_TEST_DATA", "@PROJECT_BINARY_DIR@/run", 0);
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

# orvo_tests(<library> <extra libraries> <extra sources>)
# The tests/*_test.cpp files of a folder become up to three executables, one
# per label: <library>_test (label <library>), <library>_gl_test for
# *_gl_test.cpp files (label <library>_gl, they need a GL context) and
# <library>_audio_test for *_audio_test.cpp files (label <library>_audio).
# CTest still runs every test case in a process of its own. Fewer, larger
# programs keep the link work of a clean build small.
function(orvo_tests library extra_libraries extra_sources)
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
    else()
      set(exe ${library}_${kind}_test)
      set(label ${library}_${kind})
    endif()
    add_executable(${exe} ${${kind}_sources} ${helpers} ${ORVO_TEST_ENVIRONMENT_SOURCE} ${extra_sources})
    # Test programs are compiled without optimisation: they spend their time
    # in the libraries, and optimising every test file costs more build time
    # than it would save.
    target_compile_options(${exe} PRIVATE ${ORVO_WARNINGS} -O0)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${library} ${extra_libraries} GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_PREFIX "${library}."
      PROPERTIES LABELS ${label})
    list(APPEND all_tests ${exe})
    set_property(GLOBAL APPEND PROPERTY ORVO_TEST_EXECUTABLES ${exe})
  endforeach()
  if(all_tests)
    add_custom_target(${library}_tests DEPENDS ${all_tests})
  endif()
endfunction()

# Tests read the built data (ORVO_TEST_DATA): once every folder is known,
# every test executable depends on the data build when there is one.
function(orvo_tests_depend_on_data)
  get_property(test_executables GLOBAL PROPERTY ORVO_TEST_EXECUTABLES)
  if(TARGET orvo_data AND test_executables)
    foreach(exe ${test_executables})
      add_dependencies(${exe} orvo_data)
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvo_tests_depend_on_data)

# The layering holds by test: the library graph written here is checked for
# cycles, and for FFmpeg below the engine's core; engine and game sources
# are checked for includes that reach past platform/.
function(orvo_layering_tests)
  get_property(graph GLOBAL PROPERTY ORVO_LIBRARY_GRAPH)
  string(REPLACE ";" "\n" text "${graph}")
  set(graph_file ${PROJECT_BINARY_DIR}/layering/library_graph.txt)
  file(CONFIGURE OUTPUT ${graph_file} CONTENT "${text}\n")
  add_test(NAME layering.LibrariesLinkOneWay
    COMMAND ${CMAKE_COMMAND} -DGRAPH=${graph_file} "-DPLAIN=orvo_core;platform_os;platform_math"
      -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
  add_test(NAME layering.NoThirdPartyIncludeAbovePlatform
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_test(NAME layering.IncludeCheckCases
    COMMAND ${CMAKE_COMMAND} -DSELF_TEST=ON -DWORK=${PROJECT_BINARY_DIR}/layering/include_cases
      -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  set_tests_properties(layering.LibrariesLinkOneWay layering.NoThirdPartyIncludeAbovePlatform
    layering.IncludeCheckCases PROPERTIES LABELS layering)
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
