# The source that compiles one header on its own (orvo_headers_alone in
# Orvo.cmake, and its cases in check_header_alone_cases.cmake): the header
# twice and nothing else, so a header that leans on what its includers
# included fails, and so does one without #pragma once.
function(orvo_header_alone_content relative out)
  set(${out} "#include \"${relative}\"\n#include \"${relative}\"\n" PARENT_SCOPE)
endfunction()
