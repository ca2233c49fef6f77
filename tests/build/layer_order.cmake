# The configure-time check of the libraries' layers (cmake/PelvoraLayers.cmake)
# stops a configure whose libraries link up a layer, to a peer or to a
# library outside the layers, directly or through others, or that has a
# library without a layer; and it lets a sound order pass. Each case
# configures a small project of libraries without sources, the order of the
# project in small, with one link or library added.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P layer_order.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/project")
file(WRITE "${WORK_DIR}/project/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(layers NONE)
include(${SOURCE_DIR}/cmake/PelvoraLayers.cmake)
foreach(lib IN ITEMS top left right middle base testing)
  add_library(${lib} INTERFACE)
  add_library(order::${lib} ALIAS ${lib})
endforeach()
target_link_libraries(top INTERFACE left right)
target_link_libraries(left INTERFACE middle)
target_link_libraries(right INTERFACE order::middle)
target_link_libraries(middle INTERFACE base)
target_link_libraries(testing INTERFACE top)
if(CASE STREQUAL "up")
  target_link_libraries(base INTERFACE middle)
elseif(CASE STREQUAL "up_hidden")
  target_link_libraries(middle INTERFACE $<BUILD_INTERFACE:$<LINK_ONLY:order::top>>)
elseif(CASE STREQUAL "peer")
  target_link_libraries(left INTERFACE right)
elseif(CASE STREQUAL "outside")
  target_link_libraries(base INTERFACE testing)
elseif(CASE STREQUAL "no_layer")
  add_library(stray INTERFACE)
endif()
pelvora_check_layers(LAYERS "top" "left right" "middle" "base" OUTSIDE testing)
]=])

# Case, then what the configure says: "" for a configure that passes, or a
# pattern of its error.
set(cases
  sound ""
  up "base links middle \\(base -> middle\\): middle is in a layer above that of base"
  up_hidden "middle links top \\(middle -> top\\): top is in a layer above that of middle"
  peer "left links right \\(left -> right\\): the two are peers"
  # base links the test library, which links everything: the chain shows how.
  outside "base links testing \\(base -> testing\\): testing stands outside the layers.*base links top \\(base -> testing -> top\\)"
  no_layer "the library stray has no layer")

set(failures "")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} case)
  list(GET cases ${j} expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${WORK_DIR}/project" -B "${WORK_DIR}/${case}" -G "${GENERATOR}"
      "-DSOURCE_DIR=${SOURCE_DIR}" "-DCASE=${case}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake breaks long lines of its messages.
  string(REGEX REPLACE "[ \n]+" " " said "${err}")
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      string(APPEND failures "${case}: the configure of a sound order failed:\n${err}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failures "${case}: the configure passed; it should have stopped with \"${expected}\"\n")
  elseif(NOT said MATCHES "${expected}")
    string(APPEND failures "${case}: the configure stopped, but without \"${expected}\":\n${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
math(EXPR count "${count} / 2")
message(STATUS "${count} cases: the sound order passes, each broken one stops the configure and says why")
