# Installs the build into a fresh prefix and builds a small outside project
# against it (tests/install/core_alone): a program that reads an XML file with
# Pelvora::core alone links no SDL, window-system or sound library and runs
# the layer on the headless host, and asked for the real host it ends with
# why. Where the package has the SDL host, a program that links
# Pelvora::sdlhost links SDL and starts on the SDL host (SDL's dummy video).
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/install_prefix.cmake")

execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/install/core_alone" -B "${WORK_DIR}/build"
    -G "${GENERATOR}" "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DPELVORA_COMPILE_FLAGS=${CXX_FLAGS}" "-DPELVORA_LINK_FLAGS=${LINKER_FLAGS}" "-DWITH_SDL_HOST=${WITH_SDL}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the outside project failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}/build" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the outside project failed: ${rc}")
endif()

# The shared libraries a program loads, its own and those they need in turn,
# that belong to SDL, a window system or a sound system.
set(shown_libraries "^(libSDL|libX|libxcb|libwayland|libxkbcommon|libdecor|libdrm|libgbm|libEGL|libGL|libpulse|libasound|libsndio|libjack|libpipewire|libsamplerate|libsndfile|libdbus)")
function(shown_libraries_of program out)
  execute_process(COMMAND ldd "${program}" RESULT_VARIABLE rc OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd could not read ${program}: ${errors}")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  set(found "")
  foreach(line IN LISTS listed)
    string(STRIP "${line}" line)
    string(REGEX REPLACE "[ \t].*$" "" name "${line}")
    if(name MATCHES "${shown_libraries}")
      list(APPEND found "${name}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(reader "${WORK_DIR}/build/reader")
shown_libraries_of("${reader}" found)
if(found)
  message(FATAL_ERROR "a program that links only Pelvora::core loads ${found}")
endif()

file(WRITE "${WORK_DIR}/level.xml" "<level name=\"Tower\"><row>..#..</row></level>\n")
# The program sees Windows paths: the file is named from the folder it runs in.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PELVORA_HOST "${reader}" level.xml
  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "level Tower\nstarted\n")
  message(FATAL_ERROR "the program of the core alone did not read the file and start headless: ${rc}\n${out}${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env PELVORA_HOST=sdl "${reader}" level.xml
  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
set(said "The display could not be started: this program was built without the SDL host")
string(FIND "${errors}" "${said}" at)
if(NOT rc EQUAL 2 OR at EQUAL -1)
  message(FATAL_ERROR "the program without the SDL host, asked for it, did not end with \"${said}\": "
    "${rc}\n${out}${errors}")
endif()

if(WITH_SDL)
  # The same check sees SDL where it is linked.
  set(windowed "${WORK_DIR}/build/windowed")
  shown_libraries_of("${windowed}" found)
  if(NOT found MATCHES "libSDL2")
    message(FATAL_ERROR "a program that links Pelvora::sdlhost does not load SDL: ${found}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PELVORA_HOST=sdl SDL_VIDEODRIVER=dummy "${windowed}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "started\n")
    message(FATAL_ERROR "the program that links Pelvora::sdlhost did not start on it: ${rc}\n${out}${errors}")
  endif()
  # Without PELVORA_HOST it is the host it starts: with a video driver SDL
  # does not have, the start fails with SDL's reason.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PELVORA_HOST SDL_VIDEODRIVER=nosuchdriver "${windowed}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  string(FIND "${errors}" "The display could not be started: " at)
  string(FIND "${errors}" "${said}" without)
  if(rc EQUAL 0 OR at EQUAL -1 OR NOT without EQUAL -1)
    message(FATAL_ERROR "the program that links Pelvora::sdlhost did not start the SDL host by default: "
      "${rc}\n${out}${errors}")
  endif()
endif()
