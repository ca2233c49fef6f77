# Code above the platform layer reaches the layer's API and nothing else of
# platform/. Compiled with the include path of the game, a file that includes
# the public headers builds, and a file that includes any other header below
# platform/ (a private helper, a host, test control) stops because the header
# is not found.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... "-DINCLUDE_DIRS=<dir;...>"
#         -P layer_boundary.cmake
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
list(REMOVE_ITEM INCLUDE_DIRS "")
list(REMOVE_DUPLICATES INCLUDE_DIRS)
if(NOT INCLUDE_DIRS)
  message(FATAL_ERROR "no include path given")
endif()
set(flags "")
foreach(dir IN LISTS INCLUDE_DIRS)
  list(APPEND flags "-I${dir}")
endforeach()

# compile(<source> <result> <errors>): a syntax check with the game's path.
function(compile source result_var errors_var)
  execute_process(COMMAND "${CXX_COMPILER}" -std=c++20 -fsyntax-only ${flags} "${source}"
    RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${result_var} "${rc}" PARENT_SCOPE)
  set(${errors_var} "${errors}" PARENT_SCOPE)
endfunction()

set(api_root "${SOURCE_DIR}/platform/include")
file(GLOB_RECURSE api RELATIVE "${api_root}" "${api_root}/*.h")
file(GLOB_RECURSE others RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/platform/*.h")
list(FILTER others EXCLUDE REGEX "^platform/include/")
list(LENGTH api api_count)
list(LENGTH others other_count)
if(api_count LESS 10 OR other_count LESS 10)
  message(FATAL_ERROR "too few headers found: ${api_count} public, ${other_count} others")
endif()

# The public headers, all in one file.
set(text "")
foreach(header IN LISTS api)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/api.cpp" "${text}")
compile("${WORK_DIR}/api.cpp" rc errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the layer's public headers do not build with the game's include path:\n${errors}")
endif()

# Every other header, each in a file of its own, as code above the layer
# writes it.
set(reached "")
foreach(header IN LISTS others)
  string(MAKE_C_IDENTIFIER "${header}" name)
  file(WRITE "${WORK_DIR}/${name}.cpp" "#include \"${header}\"\n")
  compile("${WORK_DIR}/${name}.cpp" rc errors)
  string(FIND "${errors}" "${header}" named)
  if(rc EQUAL 0 OR named EQUAL -1 OR NOT errors MATCHES "No such file|not found")
    list(APPEND reached "${header}")
  endif()
endforeach()
if(reached)
  list(JOIN reached "\n  " reached)
  message(FATAL_ERROR "headers of platform/ outside its API that the game's include path reaches:\n  ${reached}")
endif()
message(STATUS "${api_count} public headers build; ${other_count} others are not found")
