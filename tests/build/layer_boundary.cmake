# Code above the platform layer reaches the layer's API and nothing else of
# platform/. With the include path of each target above the layer (a
# library, the game, a tool, a plug-in), a file that includes the public
# headers builds, and a file that includes any other header below platform/
# (a private helper, a host, test control) stops because the header is not
# found.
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
#         "-DINCLUDE_DIRS_<name>=<dir;...>" ... -P layer_boundary.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "," ";" targets "${TARGETS}")
list(LENGTH targets target_count)
if(target_count LESS 5)
  message(FATAL_ERROR "too few targets given: ${TARGETS}")
endif()

set(api_root "${SOURCE_DIR}/platform/include")
file(GLOB_RECURSE api RELATIVE "${api_root}" "${api_root}/*.h")
file(GLOB_RECURSE others RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/platform/*.h")
list(FILTER others EXCLUDE REGEX "^platform/include/")
list(LENGTH api api_count)
list(LENGTH others other_count)
if(api_count LESS 10 OR other_count LESS 10)
  message(FATAL_ERROR "too few headers found: ${api_count} public, ${other_count} others")
endif()

# The public headers, all in one file, build with the API root alone.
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
foreach(target IN LISTS targets)
  set(dirs ${INCLUDE_DIRS_${target}})
  list(REMOVE_ITEM dirs "")
  list(REMOVE_DUPLICATES dirs)
  if(NOT dirs)
    message(FATAL_ERROR "no include path given for ${target}")
  endif()
  # Targets with the same include path are checked once.
  list(JOIN dirs "|" key)
  if(key IN_LIST checked)
    continue()
  endif()
  list(APPEND checked "${key}")
  math(EXPR paths "${paths} + 1")
  list(APPEND dirs ${compiler_dirs})

  found_elsewhere("${api}" "${dirs}" "${api_root}" elsewhere)
  if(elsewhere)
    list(JOIN elsewhere "\n    " elsewhere)
    string(APPEND failures "${target}: its include path finds public headers of the layer elsewhere than at "
      "${api_root}, or not at all:\n    ${elsewhere}\n")
  endif()
  found_any("${others}" "${dirs}" reached)
  if(reached)
    list(JOIN reached "\n    " reached)
    string(APPEND failures "${target}: its include path reaches headers of platform/ outside its API:\n    ${reached}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${target_count} targets, ${paths} include paths: ${api_count} public headers build, "
  "${other_count} others are not found")
