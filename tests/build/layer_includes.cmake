# A library's include path reaches its own headers and those of the
# libraries it links, directly or through others, and no other header of the
# project: none of a library above it, of a peer, of one it does not link,
# of the game or of a tool. A plug-in's reaches those of the library whose
# services it hands out.
#
# The headers are looked up in each path as the compiler looks up a quoted
# include (the first folder of the path that holds the file), without
# compiling: each header a target may include is found, and is the file of
# the repository; each other is not found. Then the compiler itself shows
# it once: with the core library's include path, a source that includes a
# header of the core builds, and one that includes a header of the game
# stops because the header is not found.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... -DMANIFEST=<file>
#         -DTARGETS=<name,...> "-DINCLUDE_DIRS_<name>=<dir;...>" [-DUSES_<name>=<library>]
#         -P layer_includes.cmake
# MANIFEST is the build's PelvoraIncludePaths.cmake: the public header folders
# of the libraries and the folders that each target reaches by its links.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
include("${MANIFEST}")
string(REPLACE "," ";" targets "${TARGETS}")
list(LENGTH targets target_count)
if(target_count LESS 10)
  message(FATAL_ERROR "too few targets given: ${TARGETS}")
endif()

# headers_of(<entries> <out>): the headers below folders of the repository
# (an entry may be a header itself), relative to it.
function(headers_of entries out)
  set(headers "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SOURCE_DIR}/${entry}")
      file(GLOB_RECURSE below RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${entry}/*.h")
      list(APPEND headers ${below})
    elseif(EXISTS "${SOURCE_DIR}/${entry}")
      list(APPEND headers ${entry})
    else()
      message(FATAL_ERROR "${entry}: no such folder or header in ${SOURCE_DIR}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/header_lookup.cmake")

headers_of("${PELVORA_PUBLIC_FOLDERS}" all_headers)
list(LENGTH all_headers header_count)
if(header_count LESS 100)
  message(FATAL_ERROR "too few headers found in the public folders (${PELVORA_PUBLIC_FOLDERS}): ${header_count}")
endif()

set(failures "")
set(reached_total 0)
set(kept_total 0)
foreach(target IN LISTS targets)
  set(dirs ${INCLUDE_DIRS_${target}})
  list(REMOVE_ITEM dirs "")
  if(NOT dirs)
    message(FATAL_ERROR "no include path given for ${target}")
  endif()
  set(source ${target})
  if(USES_${target})
    set(source ${USES_${target}})
  endif()
  if(NOT DEFINED PELVORA_REACHES_${source})
    message(FATAL_ERROR "${MANIFEST} says nothing of what ${source} reaches")
  endif()
  headers_of("${PELVORA_REACHES_${source}}" mine)
  set(others ${all_headers})
  if(mine)
    list(REMOVE_ITEM others ${mine})
  endif()

  found_elsewhere("${mine}" "${dirs}" "${SOURCE_DIR}" missing)
  found_any("${others}" "${dirs}" reached)
  if(missing)
    list(JOIN missing "\n    " missing)
    string(APPEND failures "${target}: its include path does not find these headers of what it links, "
      "or finds other files:\n    ${missing}\n")
  endif()
  if(reached)
    list(LENGTH reached count)
    list(SUBLIST reached 0 10 shown)
    list(JOIN shown "\n    " shown)
    string(APPEND failures "${target}: its include path reaches ${count} headers of libraries it does not "
      "link (${PELVORA_REACHES_${source}} are its own), such as:\n    ${shown}\n")
  endif()
  list(LENGTH mine count)
  math(EXPR reached_total "${reached_total} + ${count}")
  list(LENGTH others count)
  math(EXPR kept_total "${kept_total} + ${count}")
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()

# The compiler's own verdict, with the core library's include path.
if(NOT INCLUDE_DIRS_core)
  message(FATAL_ERROR "the core library's include path was not given")
endif()
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS INCLUDE_DIRS_core)
  list(APPEND flags "-I${dir}")
endforeach()
file(WRITE "${WORK_DIR}/core_own.cpp" "#include \"core/XML.h\"\n")
file(WRITE "${WORK_DIR}/core_up.cpp" "#include \"game/Game.h\"\n")
execute_process(COMMAND "${CXX_COMPILER}" ${flags} "${WORK_DIR}/core_own.cpp"
  RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a source of the core that includes core/XML.h does not build with the core's "
    "include path:\n${errors}")
endif()
execute_process(COMMAND "${CXX_COMPILER}" ${flags} "${WORK_DIR}/core_up.cpp"
  RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "a source of the core that includes game/Game.h builds with the core's include path")
endif()
if(NOT errors MATCHES "game/Game.h.*(not found|No such file)")
  message(FATAL_ERROR "a source of the core that includes game/Game.h fails, but not for want of the "
    "header:\n${errors}")
endif()
message(STATUS "${target_count} targets: ${reached_total} headers of what they link found, "
  "${kept_total} of others not; core/XML.h builds with the core's path, game/Game.h is not found")
