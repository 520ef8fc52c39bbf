# Keeps third-party headers inside platform/: engine and game code may
# include the C++ standard library, the POSIX headers of the C library, our
# own headers (engine/, platform/, game/, and helpers next to the file) and,
# in tests/ folders, GoogleTest. Everything else (SDL, GL, OpenAL, FreeType,
# fontconfig, FFmpeg, xkbcommon, glm, stb, ...) and the platform's private
# backend folders (platform/<module>/{sdl,gl,openal,freetype,glm}/) fail.
# tools/ and bench/ are programs of their own and may use libraries directly.
#
#   cmake -DROOT=<source folder> -P check_includes.cmake
#       scans ROOT/engine and ROOT/game, lists each offending line, fails.
#   cmake -DSELF_TEST=ON -DWORK=<scratch folder> -P check_includes.cmake
#       runs the table of cases below through the same checks.

include(${CMAKE_CURRENT_LIST_DIR}/include_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tree_files.cmake)

set(ORVO_STANDARD_HEADERS
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
  concepts condition_variable coroutine deque exception execution expected filesystem format
  forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
  iterator latch limits list locale map memory memory_resource mutex new numbers numeric
  optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
  # The C library's POSIX headers.
  unistd.h fcntl.h dirent.h errno.h pthread.h signal.h time.h poll.h dlfcn.h limits.h
  stdio.h stdlib.h string.h strings.h)

# Sets <out> to the reason the include <include_text> (with its brackets) is not
# allowed in <file>, or to an empty string.
function(orvo_include_problem file include_text out)
  set(problem "")
  string(LENGTH "${include_text}" length)
  math(EXPR inner_length "${length} - 2")
  string(SUBSTRING "${include_text}" 1 ${inner_length} name)
  string(SUBSTRING "${include_text}" 0 1 bracket)
  if(bracket STREQUAL "<")
    list(FIND ORVO_STANDARD_HEADERS "${name}" standard)
    if(standard GREATER_EQUAL 0 OR name MATCHES "^sys/")
      # The standard and C libraries.
    elseif(name MATCHES "^(gtest|gmock)/" AND file MATCHES "/tests/")
      # GoogleTest, in tests only.
    else()
      set(problem "third-party header <${name}> above platform/")
    endif()
  elseif(NOT name MATCHES "\\.(h|hpp|inl)$")
    # Not a C++ header (effect sources in test strings).
  elseif(name MATCHES "^platform/[^/]+/(.+/)?(sdl|gl|openal|freetype|glm)/")
    set(problem "private platform header \"${name}\" above platform/")
  elseif(name MATCHES "^(engine|platform|game)/")
    # Our own headers.
  elseif(name MATCHES "^testing/" AND file MATCHES "/tests/")
    # The shared test support, in tests only.
  elseif(NOT name MATCHES "/")
    get_filename_component(folder "${file}" DIRECTORY)
    if(NOT EXISTS "${folder}/${name}")
      set(problem "\"${name}\" is neither ours nor next to the file")
    endif()
  else()
    set(problem "\"${name}\" is outside engine/, platform/ and game/")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

# Sets <out> to the list of "file:line: reason" for the files given.
function(orvo_check_files out)
  set(problems)
  foreach(file ${ARGN})
    orvo_include_lines("${file}" includes)
    foreach(entry IN LISTS includes)
      string(REGEX MATCH "^([0-9]+)\\|(.*)$" ignored "${entry}")
      orvo_include_problem("${file}" "${CMAKE_MATCH_2}" problem)
      if(problem)
        list(APPEND problems "${file}:${CMAKE_MATCH_1}: ${problem}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # Pairs of include line and expected outcome, checked in a file of an
  # engine folder and of its tests/ folder.
  set(cases
    "#include <vector>|ok|ok"
    "#include <cstdint>|ok|ok"
    "  #  include <unistd.h>|ok|ok"
    "#include <sys/stat.h>|ok|ok"
    "#include <SDL.h>|bad|bad"
    "#include <SDL2/SDL.h>|bad|bad"
    "#include <epoxy/gl.h>|bad|bad"
    "#include <AL/al.h>|bad|bad"
    "#include <sndfile.h>|bad|bad"
    "#include <ft2build.h>|bad|bad"
    "#include <fontconfig/fontconfig.h>|bad|bad"
    "#include <libavformat/avformat.h>|bad|bad"
    "#include <xkbcommon/xkbcommon.h>|bad|bad"
    "#include <glm/glm.hpp>|bad|bad"
    "#include <stb_image.h>|bad|bad"
    "#include <gtest/gtest.h>|bad|ok"
    "#include \"testing/reset.h\"|bad|ok"
    "#include \"engine/core/logger.h\"|ok|ok"
    "#include \"platform/gfx/device.h\"|ok|ok"
    "#include \"platform/window/sdl/window_state.h\"|bad|bad"
    "#include \"platform/gfx/gl/gl_internal.h\"|bad|bad"
    "#include \"platform/gfx/text/freetype/font_freetype.h\"|bad|bad"
    "#include \"platform/audio/openal/audio_state.h\"|bad|bad"
    "#include \"platform/math/glm/glm_bridge.h\"|bad|bad"
    "#include \"SDL.h\"|bad|bad"
    "#include \"helper.h\"|ok|ok"
    "#include \"missing.h\"|bad|bad"
    "#include \"common.fxh\"|ok|ok")
  set(failures 0)
  file(REMOVE_RECURSE "${WORK}")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 line)
    foreach(place code tests)
      if(place STREQUAL "code")
        list(GET fields 1 expected)
        set(folder "${WORK}/engine/core")
      else()
        list(GET fields 2 expected)
        set(folder "${WORK}/engine/core/tests")
      endif()
      file(WRITE "${folder}/helper.h" "")
      file(WRITE "${folder}/probe.cpp" "// probe\n${line}\nint x;\n")
      orvo_check_files(problems "${folder}/probe.cpp")
      orvo_expect_verdict("${problems}" "${expected}" "in ${place}: '${line}'" failures)
    endforeach()
  endforeach()
  # An open bracket, a line ending in a backslash or a character beyond
  # ASCII above an include neither hides it nor shifts its line number.
  file(WRITE "${WORK}/engine/core/probe.cpp"
    "// values in [0, 1) … 0 to 100\n#define TWICE(a) \\\n    a; a\n// (°)\n#include <SDL.h>\nint x;\n")
  orvo_check_files(problems "${WORK}/engine/core/probe.cpp")
  if(NOT problems MATCHES "probe.cpp:5: third-party header <SDL.h>")
    message(SEND_ERROR "an include below a bracket, a backslash and non-ASCII text is missed or misplaced (${problems})")
    math(EXPR failures "${failures} + 1")
  endif()
  file(REMOVE_RECURSE "${WORK}")
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} include cases wrong")
  endif()
  return()
endif()

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check_includes.cmake")
endif()
orvo_tree_files(files "${ROOT}" FOLDERS engine game)
if(NOT files)
  message(FATAL_ERROR "no sources under ${ROOT}/engine and ${ROOT}/game")
endif()
orvo_check_files(problems ${files})
orvo_fail_on_problems("${problems}" "include(s) reach past platform/")
list(LENGTH files count)
message(STATUS "${count} files include only the standard library, platform/ and our own headers")
