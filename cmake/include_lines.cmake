# The #include lines of a source file, for the checks that read them
# (check_includes.cmake, check_folder_order.cmake).

# Sets <out> to one entry per #include line of <file>:
# "<line number>|<the included name with its brackets or quotes>".
function(orvo_include_lines file out)
  set(found)
  file(STRINGS "${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")
      list(APPEND found "${number}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
