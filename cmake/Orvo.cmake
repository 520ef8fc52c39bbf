# Helpers shared by every subsystem folder: one static library per folder,
# one test executable per tests/*_test.cpp file.

set(ORVO_WARNINGS -Wall -Wextra)

# orvo_library(<target> [DEPS <libs...>])
# Builds every .cpp of the calling folder into a static library.
function(orvo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose first sources are still to come: an empty unit keeps the
    # library a real static library, so cyclic links between folders work.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${target} PRIVATE ${ORVO_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    orvo_tests(${target})
  endif()
endfunction()

# orvo_tests(<library>)
# Every tests/NAME_test.cpp becomes the executable <library>_NAME_test.
# A file named *_gl_test.cpp is labelled "gl", *_audio_test.cpp "audio";
# every test carries the library's name as a label too.
function(orvo_tests library)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_support.cpp)
  set(all_tests)
  foreach(test_source ${tests})
    get_filename_component(name ${test_source} NAME_WE)
    set(exe ${library}_${name})
    add_executable(${exe} ${test_source} ${helpers})
    target_compile_options(${exe} PRIVATE ${ORVO_WARNINGS})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${exe} PRIVATE ${library} GTest::gtest_main GTest::gmock)
    set(labels ${library})
    if(name MATCHES "_gl_test$")
      list(APPEND labels gl)
    elseif(name MATCHES "_audio_test$")
      list(APPEND labels audio)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_PREFIX "${library}."
      PROPERTIES LABELS "${labels}" ENVIRONMENT "ORVO_TEST_DATA=${PROJECT_BINARY_DIR}/run;SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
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
