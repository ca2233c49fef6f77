# Code above the platform layer reaches the layer's API and nothing else of
# platform/. Compiled with the include path of each target above the layer
# (a library, the game, a tool, a plug-in), a file that includes the public
# headers builds, and a file that includes any other header below platform/
# (a private helper, a host, test control) stops because the header is not
# found.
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

# The public headers, all in one file; every other header, each in a file of
# its own, as code above the layer writes it.
set(text "")
foreach(header IN LISTS api)
  string(APPEND text "#include \"${header}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/api.cpp" "${text}")
foreach(header IN LISTS others)
  string(MAKE_C_IDENTIFIER "${header}" name)
  file(WRITE "${WORK_DIR}/${name}.cpp" "#include \"${header}\"\n")
endforeach()

# compile(<source> <result> <errors>): a syntax check with the flags in
# `flags`.
function(compile source result_var errors_var)
  execute_process(COMMAND "${CXX_COMPILER}" -std=c++20 -fsyntax-only ${flags} "${source}"
    RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${result_var} "${rc}" PARENT_SCOPE)
  set(${errors_var} "${errors}" PARENT_SCOPE)
endfunction()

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
  list(SORT dirs)
  list(JOIN dirs "|" key)
  if(key IN_LIST checked)
    continue()
  endif()
  list(APPEND checked "${key}")
  math(EXPR paths "${paths} + 1")
  set(flags "")
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()

  compile("${WORK_DIR}/api.cpp" rc errors)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${target}: the layer's public headers do not build:\n${errors}\n")
  endif()
  set(reached "")
  foreach(header IN LISTS others)
    string(MAKE_C_IDENTIFIER "${header}" name)
    compile("${WORK_DIR}/${name}.cpp" rc errors)
    string(FIND "${errors}" "${header}" named)
    if(rc EQUAL 0 OR named EQUAL -1 OR NOT errors MATCHES "No such file|not found")
      list(APPEND reached "${header}")
    endif()
  endforeach()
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
