# Code above the platform layer reaches the layer's API and nothing else of
# platform/. With the include path of each target above the layer (a
# library, the game, a tool, a plug-in), a file that includes the public
# headers builds, and a file that includes any other header below platform/
# (a private helper, a host, test control) stops because the header is not
# found. The tests, benchmarks and fuzz targets but the layer's own tests
# (test_platform) reach the API and test control's own headers
# ("platform/testing/X.h", at its include root platform/testing/include),
# and no other header of platform/ either.
#
# The compiler finds a header of a quoted include in the first folder of its
# search list that holds it: the include path in its order, then the
# compiler's own folders. So the check looks the headers up in those folders
# as the compiler does, without compiling: every public header is found at
# the layer's API root first, and no other header of platform/ is found at
# all. The public headers are compiled once, with the API root alone; since
# every path finds each of them there, they build the same with each path.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... -DTARGETS=<name,...>
#         "-DINCLUDE_DIRS_<name>=<dir;...>" ... -DTEST_PATHS=<file,...> -P layer_boundary.cmake
# Each file of TEST_PATHS (one a tree: this one's, the optimised tree's with
# the benchmarks) sets TEST_TARGETS, the tests' targets of its tree, and the
# INCLUDE_DIRS_<name> of each.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "," ";" targets "${TARGETS}")
list(LENGTH targets target_count)
if(target_count LESS 5)
  message(FATAL_ERROR "too few targets given: ${TARGETS}")
endif()

string(REPLACE "," ";" test_paths "${TEST_PATHS}")
foreach(file IN LISTS test_paths)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is not there: its tree is not configured")
  endif()
endforeach()

set(api_root "${SOURCE_DIR}/platform/include")
set(testing_root "${SOURCE_DIR}/platform/testing/include")
file(GLOB_RECURSE api RELATIVE "${api_root}" "${api_root}/*.h")
file(GLOB_RECURSE testing RELATIVE "${testing_root}" "${testing_root}/*.h")
file(GLOB_RECURSE others RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/platform/*.h")
list(FILTER others EXCLUDE REGEX "^platform/(testing/)?include/")
list(LENGTH api api_count)
list(LENGTH testing testing_count)
list(LENGTH others other_count)
if(api_count LESS 10 OR testing_count LESS 10 OR other_count LESS 10)
  message(FATAL_ERROR "too few headers found: ${api_count} public, ${testing_count} of test control, "
    "${other_count} others")
endif()

# The public headers, all in one file, build with the API root alone; test
# control's headers with its root and the API root.
set(text "")
foreach(header IN LISTS api)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/api.cpp" "${text}")
execute_process(COMMAND "${CXX_COMPILER}" -std=c++20 -fsyntax-only "-I${api_root}" "${WORK_DIR}/api.cpp"
  RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the layer's public headers do not build with its API root:\n${errors}")
endif()
set(text "")
foreach(header IN LISTS testing)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/testing.cpp" "${text}")
execute_process(COMMAND "${CXX_COMPILER}" -std=c++20 -fsyntax-only "-I${testing_root}" "-I${api_root}"
    "${WORK_DIR}/testing.cpp"
  RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "test control's headers do not build with its root and the layer's API root:\n${errors}")
endif()

# The compiler's own folders, which it searches after the include path.
execute_process(COMMAND "${CXX_COMPILER}" -std=c++20 -E -x c++ -v /dev/null
  RESULT_VARIABLE rc ERROR_VARIABLE listing OUTPUT_QUIET)
string(REGEX MATCH "search starts here:\n(.*)\nEnd of search list" listing "${listing}")
string(REGEX MATCHALL "\n (/[^\n]*)" compiler_dirs "\n${CMAKE_MATCH_1}")
list(TRANSFORM compiler_dirs REPLACE "^\n " "")
if(NOT rc EQUAL 0 OR NOT compiler_dirs)
  message(FATAL_ERROR "${CXX_COMPILER} did not show its search list")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/header_lookup.cmake")

set(failures "")
set(checked "")
set(paths 0)
# check(<target> <must> <allowed roots...>): the target's include path finds
# each header of each root given there (or, with <must> FALSE, there or not
# at all), and no other header of platform/.
function(check target must)
  set(dirs ${INCLUDE_DIRS_${target}})
  list(REMOVE_ITEM dirs "")
  list(REMOVE_DUPLICATES dirs)
  if(NOT dirs AND must)
    message(FATAL_ERROR "no include path given for ${target}")
  endif()
  # Targets with the same include path and the same roots are checked once.
  list(JOIN dirs "|" key)
  string(APPEND key "=${must}${ARGN}")
  if(key IN_LIST checked)
    return()
  endif()
  list(APPEND checked "${key}")
  set(checked "${checked}" PARENT_SCOPE)
  math(EXPR paths "${paths} + 1")
  set(paths ${paths} PARENT_SCOPE)
  list(APPEND dirs ${compiler_dirs})

  set(forbidden ${others})
  if(NOT "testing" IN_LIST ARGN)
    list(APPEND forbidden ${testing})
  endif()
  foreach(root IN LISTS ARGN)
    found_elsewhere("${${root}}" "${dirs}" "${${root}_root}" elsewhere)
    if(NOT must)
      list(FILTER elsewhere EXCLUDE REGEX " \\(\\)$")
    endif()
    if(elsewhere)
      list(JOIN elsewhere "\n    " elsewhere)
      string(APPEND failures "${target}: its include path finds headers of ${${root}_root} elsewhere than "
        "there, or not at all:\n    ${elsewhere}\n")
    endif()
  endforeach()
  found_any("${forbidden}" "${dirs}" reached)
  if(reached)
    list(JOIN reached "\n    " reached)
    string(APPEND failures "${target}: its include path reaches headers of platform/ it may not:\n    ${reached}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

foreach(target IN LISTS targets)
  check(${target} TRUE api)
endforeach()
# A test that does not link the layer or its test control finds none of
# their headers.
set(test_count 0)
foreach(file IN LISTS test_paths)
  set(TEST_TARGETS "")
  include("${file}")
  list(LENGTH TEST_TARGETS count)
  if(count LESS 2)
    message(FATAL_ERROR "too few test targets in ${file}: ${TEST_TARGETS}")
  endif()
  math(EXPR test_count "${test_count} + ${count}")
  foreach(target IN LISTS TEST_TARGETS)
    check(${target} FALSE api testing)
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${target_count} targets of the product and ${test_count} of the tests, ${paths} include paths: "
  "${api_count} public headers and ${testing_count} of test control build, ${other_count} others are not found")
