# Installs the build into a fresh prefix, checks that the layer's installed
# headers are its API and that the product exports no test control (what the
# installed libraries define is what the product uses or the API listed in
# exported.txt), then configures, builds and runs a small outside project
# that finds it with find_package(Pelvora) and compiles every installed
# header alone.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/install_prefix.cmake")

# The layer's installed headers are its API, the headers of its API root
# platform/include, and nothing else of platform/.
set(api_root "${SOURCE_DIR}/platform/include")
file(GLOB_RECURSE api RELATIVE "${api_root}" "${api_root}/*")
file(GLOB_RECURSE installed RELATIVE "${prefix}/include/pelvora" "${prefix}/include/pelvora/platform/*")
list(SORT api)
list(SORT installed)
if(NOT api OR NOT installed STREQUAL api)
  set(extra ${installed})
  set(missing ${api})
  if(api)
    list(REMOVE_ITEM extra ${api})
  endif()
  if(installed)
    list(REMOVE_ITEM missing ${installed})
  endif()
  message(FATAL_ERROR "the installed headers of the layer are not its API:\n"
    "  installed, not in the API: ${extra}\n  in the API, not installed: ${missing}")
endif()

# The game and the tools a player runs on its files are installed.
foreach(program IN ITEMS pelvora pelvora-png pelvora-assets)
  if(NOT EXISTS "${prefix}/bin/${program}")
    message(FATAL_ERROR "${prefix}/bin/${program} was not installed")
  endif()
endforeach()

# What the installed libraries define is what the product itself uses or the
# API of exported.txt, declared in the installed headers; test control is
# neither, whatever its name (exports.sh).
execute_process(COMMAND bash "${SOURCE_DIR}/tests/install/exports.sh" "${prefix}" "${BUILD_DIR}"
    "${SOURCE_DIR}/tests/install/exported.txt"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed product exports what it may not:\n${out}${errors}")
endif()
message(STATUS "${out}")

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/consumer" -B "${WORK_DIR}/build"
    -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the outside project failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/build" --parallel ${cores} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the outside project failed: ${rc}")
endif()
execute_process(COMMAND "${WORK_DIR}/build/consumer" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "pelvora ok")
  message(FATAL_ERROR "the outside program failed: ${rc} ${out}")
endif()
