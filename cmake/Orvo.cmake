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

# orvo_library(<target> [DEPS <libs...>])
# Builds every .cpp of the calling folder and its subfolders (grouped by
# concern) into a static library; tests/ folders hold the test programs.
function(orvo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(NOT sources)
    # A folder whose first sources are still to come: an empty unit keeps the
    # library a real static library, so cyclic links between folders work.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  if(ORVO_UNITY)
    orvo_unity_sources(${target} sources ${sources})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${ORVO_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    orvo_tests(${target})
  endif()
endfunction()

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
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
};
const TestEnvironment testEnvironment;
}  // namespace
]=])
configure_file(${ORVO_TEST_ENVIRONMENT_SOURCE}.in ${ORVO_TEST_ENVIRONMENT_SOURCE} @ONLY)

# orvo_tests(<library>)
# The tests/*_test.cpp files of a folder become up to three executables, one
# per label: <library>_test (label <library>), <library>_gl_test for
# *_gl_test.cpp files (label <library>_gl, they need a GL context) and
# <library>_audio_test for *_audio_test.cpp files (label <library>_audio).
# CTest still runs every test case in a process of its own. Fewer, larger
# programs keep the link work of a clean build small.
function(orvo_tests library)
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
    add_executable(${exe} ${${kind}_sources} ${helpers} ${ORVO_TEST_ENVIRONMENT_SOURCE})
    # Test programs are compiled without optimisation: they spend their time
    # in the libraries, and optimising every test file costs more build time
    # than it would save.
    target_compile_options(${exe} PRIVATE ${ORVO_WARNINGS} -O0)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${library} GTest::gtest_main GTest::gmock)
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
