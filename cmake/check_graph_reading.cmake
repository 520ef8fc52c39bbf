# Checks that the library graph (library_graph.cmake) holds links made by a
# plain target_link_libraries call: a small project whose libraries link
# one way through their first links and back through a plain call is
# configured, its graph must list the link back and check_layers.cmake must
# refuse it.
#
#   cmake -DWORK=<scratch folder> -P check_graph_reading.cmake

set(probe "${WORK}/probe")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${probe}/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.25)
project(GraphProbe NONE)
include(${CMAKE_CURRENT_LIST_DIR}/library_graph.cmake)
add_library(low INTERFACE)
add_library(high INTERFACE)
target_link_libraries(high INTERFACE low)
# The plain call that closes the cycle.
target_link_libraries(low INTERFACE high)
add_subdirectory(sub)
orvo_write_library_graph(\${CMAKE_SOURCE_DIR} \${CMAKE_BINARY_DIR}/graph.txt)
")
file(WRITE "${probe}/sub/CMakeLists.txt" "
add_library(side INTERFACE)
target_link_libraries(side INTERFACE high)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${probe}" -B "${WORK}/build"
  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the probe project did not configure: ${errors}")
endif()
file(STRINGS "${WORK}/build/graph.txt" lines)
foreach(expected "high low" "low high" "side high")
  list(FIND lines "${expected}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the graph lacks \"${expected}\": ${lines}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DGRAPH=${WORK}/build/graph.txt -DPLAIN=
  -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake RESULT_VARIABLE checked OUTPUT_QUIET ERROR_QUIET)
if(checked EQUAL 0)
  message(FATAL_ERROR "check_layers.cmake took the cycle closed by a plain link")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "a plain target_link_libraries call shows in the graph")
