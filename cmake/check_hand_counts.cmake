# Keeps the lifetime of counted objects in the 3D wing in handles: code of
# engine/scene and engine/render (tests aside) holds a reference with Ref<>
# or RefList<> (engine/core/ref.h, Ref::adopt and makeRef for a reference it
# is handed), never with a call of addRef() or release() of its own. A
# render pass's use is a handle of its own (PassUse, PassUseList, HeldPass in
# engine/render/render_pass.h) and calls neither.
#
# A call is `->addRef()`, `.addRef()`, `->release()` or `.release()` with
# nothing between the brackets, outside a // comment. release(true) and the
# like (a texture letting go of its device memory) are not counts. A
# unique_ptr's release() reads the same as a count's; hand such a pointer on
# by moving it instead.
#
# Files that are counted types themselves keep their own count; they are
# listed below with the reason. An entry whose file calls neither any more
# fails too, so the list shrinks with the code.
#
#   cmake -DROOT=<source folder> -P check_hand_counts.cmake
#       scans ROOT/engine/scene and ROOT/engine/render, lists each call, fails.
#   cmake -DSELF_TEST=ON -DWORK=<scratch folder> -P check_hand_counts.cmake
#       runs the table of cases below through the same check.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/include_lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tree_files.cmake)

set(ORVO_HAND_COUNT_FOLDERS engine/scene engine/render)
set(ORVO_HAND_COUNT_ALLOWED
  # The object manager's registry of scene objects: a counted container,
  # like RefList, that hands its entries out as plain pointers.
  engine/scene/objekt_registry.h
  # Hands a layer's parameter tree from its std::unique_ptr to the layer
  # list (unique_ptr::release, which the text cannot tell from a count).
  engine/scene/parameter.cpp)

set(ORVO_HAND_COUNT_CALL "(->|\\.)[ \t]*(addRef|release)[ \t]*\\([ \t]*\\)")

# Sets <out> to "<file>:<line>: <text>" for every hand-written count of
# <file> (absolute), the file named as <shown>.
function(orvo_hand_counts file shown out)
  set(found)
  file(READ "${file}" text)
  if(NOT text MATCHES "${ORVO_HAND_COUNT_CALL}")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  orvo_file_lines("${file}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${ORVO_HAND_COUNT_CALL}")
      string(STRIP "${line}" line)
      list(APPEND found "${shown}:${number}: ${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Sets <out> to the problems of the tree below <root>: every hand-written
# count outside the allowed files, and every allowed file that is missing or
# has none.
function(orvo_check_hand_counts root out)
  set(problems)
  orvo_tree_files(files "${root}" FOLDERS ${ORVO_HAND_COUNT_FOLDERS} RELATIVE NO_TESTS)
  foreach(file IN LISTS files)
    orvo_hand_counts("${root}/${file}" "${file}" counts)
    if(file IN_LIST ORVO_HAND_COUNT_ALLOWED)
      if(NOT counts)
        list(APPEND problems "${file}: allowed hand-written counts but has none; take it off the list")
      endif()
    elseif(counts)
      list(APPEND problems ${counts})
    endif()
  endforeach()
  foreach(allowed IN LISTS ORVO_HAND_COUNT_ALLOWED)
    if(NOT EXISTS "${root}/${allowed}")
      list(APPEND problems "${allowed}: allowed hand-written counts but is not there; take it off the list")
    endif()
  endforeach()
  set(${out} "${problems}" PARENT_SCOPE)
endfunction()

if(SELF_TEST)
  # Sets <out> to a fresh tree below WORK in which every allowed file keeps
  # a count of its own.
  function(orvo_hand_count_tree out)
    file(REMOVE_RECURSE "${WORK}")
    foreach(allowed IN LISTS ORVO_HAND_COUNT_ALLOWED)
      file(WRITE "${WORK}/tree/${allowed}" "void keep(Object* held) {\n    held->release();\n}\n")
    endforeach()
    set(${out} "${WORK}/tree" PARENT_SCOPE)
  endfunction()

  # Pairs of source line and verdict in a file of engine/scene; the same
  # line in its tests/ folder is always fine.
  set(cases
    "mesh->addRef()|bad"
    "if (mesh) mesh->release()|bad"
    "cue.release()|bad"
    "part -> release ( )|bad"
    "static_cast<NamedObject*>(cube)->addRef()|bad"
    "owned.release()|bad"
    "object->addRef() // held for the list|bad"
    "// a pass's addRef() and ->release() pair|ok"
    "mesh = Ref<StaticMesh>(found)|ok"
    "light.reset()|ok"
    "subLights.push_back(makeRef<DeferredLight>(node))|ok"
    "pass->endUse()|ok"
    "readback.release(true)|ok"
    "int32_t release()|ok"
    "void releaseTargets()|ok"
    "targets->releaseAll()|ok")
  set(failures 0)
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 line)
    list(GET fields 1 expected)
    foreach(place code tests)
      orvo_hand_count_tree(tree)
      if(place STREQUAL "code")
        set(probe "${tree}/engine/scene/probe.cpp")
      else()
        set(probe "${tree}/engine/scene/tests/probe_test.cpp")
        set(expected ok)
      endif()
      file(WRITE "${probe}" "// probe\n\nvoid probe() {\n    ${line}\n}\n")
      orvo_check_hand_counts("${tree}" problems)
      orvo_expect_verdict("${problems}" "${expected}" "in ${place}: '${line}'" failures)
      if(problems AND NOT problems MATCHES "probe.cpp:4: ")
        message(SEND_ERROR "in ${place}: '${line}' is reported at the wrong place (${problems})")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
  # An allowed file without a count, and one that is not there, both fail.
  list(GET ORVO_HAND_COUNT_ALLOWED 0 first)
  foreach(stale emptied missing)
    orvo_hand_count_tree(tree)
    if(stale STREQUAL "emptied")
      file(WRITE "${tree}/${first}" "void keep(Ref<Object> held) {}\n")
    else()
      file(REMOVE "${tree}/${first}")
    endif()
    orvo_check_hand_counts("${tree}" problems)
    orvo_expect_verdict("${problems}" bad "an allowed file ${stale}" failures)
  endforeach()
  file(REMOVE_RECURSE "${WORK}")
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} hand-count cases wrong")
  endif()
  return()
endif()

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check_hand_counts.cmake")
endif()
orvo_check_hand_counts("${ROOT}" problems)
orvo_fail_on_problems("${problems}" "problem(s): engine/scene and engine/render hold counted objects "
  "with Ref<> and RefList<> (engine/core/ref.h), not with addRef()/release() by hand")
message(STATUS "engine/scene and engine/render hold their counted objects with handles only")
