# Installs the build into a fresh prefix, checks that the layer's installed
# headers are its API and that the product holds no test control, then
# configures, builds and runs a small outside project that finds it with
# find_package(Pelvora) and compiles every installed header alone.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()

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

# The names of test control (platform_testing and the seams tests use):
# namespaces such as Platform::Test and Platform::DirectSoundTest, functions
# "...ForTest", and the seams that moved out of the product. None may be
# declared in an installed header or defined in an installed library (the
# symbol tables show the qualified names of the seams).
set(test_control
  "[A-Za-z]*Test::"
  "namespace +([A-Za-z_]+::)*[A-Za-z]*Test( |{|$)"
  "ForTests?([^A-Za-z]|$)"
  "VirtualClock"
  "FailPixelAllocation"
  "ResetFacts"
  "Registry::(SetFolder|Reload)")
list(JOIN test_control "|" test_control)

file(GLOB_RECURSE headers "${prefix}/include/*.h")
if(NOT headers)
  message(FATAL_ERROR "no headers were installed")
endif()
set(found "")
foreach(header IN LISTS headers)
  file(STRINGS "${header}" lines REGEX "${test_control}")
  file(RELATIVE_PATH name "${prefix}/include" "${header}")
  foreach(line IN LISTS lines)
    list(APPEND found "${name}: ${line}")
  endforeach()
endforeach()

# The game and the tools a player runs on its files are installed.
set(programs pelvora pelvora-png pelvora-assets)
list(TRANSFORM programs PREPEND "${prefix}/bin/")
foreach(program IN LISTS programs)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "${program} was not installed")
  endif()
endforeach()

# The libraries and the programs, through their symbol tables.
file(GLOB binaries "${prefix}/lib/*.a")
if(NOT binaries)
  message(FATAL_ERROR "the libraries were not installed")
endif()
list(APPEND binaries ${programs})
foreach(binary IN LISTS binaries)
  # grep picks the lines: CMake's own expressions take long over a symbol table.
  execute_process(COMMAND "${NM}" -C --defined-only "${binary}"
    COMMAND grep -E "${test_control}"
    RESULTS_VARIABLE rcs OUTPUT_VARIABLE lines ERROR_VARIABLE errors)
  list(GET rcs 0 rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${binary}: ${errors}")
  endif()
  string(REGEX REPLACE "(^|\n)[0-9a-f]+ ([A-Za-z] )" "\\1\\2" lines "${lines}")
  string(REPLACE "\n" ";" lines "${lines}")
  list(REMOVE_DUPLICATES lines)
  list(REMOVE_ITEM lines "")
  get_filename_component(name "${binary}" NAME)
  foreach(line IN LISTS lines)
    list(APPEND found "${name}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "test control in the installed product:\n  ${found}")
endif()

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
