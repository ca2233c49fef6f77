# The asset compiler and the data the game ships, made at build time from
# the sources in assets/ and embedded into the game as its resources.

file(GLOB assettools_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/lib/*.cpp")
add_library(assettools STATIC ${assettools_sources})
pelvora_include_path(assettools PUBLIC tools/lib)
# The map's compiler, report and picture read the game's tile codes.
target_link_libraries(assettools PUBLIC grafik tilecodes)
pelvora_warnings(assettools)

add_executable(pelvora-assets ${PROJECT_SOURCE_DIR}/tools/assetc.cpp)
target_link_libraries(pelvora-assets PRIVATE assettools)
pelvora_warnings(pelvora-assets)

set(PELVORA_ASSET_OUT "${PROJECT_BINARY_DIR}/assets")
file(MAKE_DIRECTORY "${PELVORA_ASSET_OUT}")
set(asset_src "${PROJECT_SOURCE_DIR}/assets")

# The asset commands write each output into a folder of fresh copies first and
# replace the output only when its bytes differ. A change in a library that
# the compiler links relinks it and runs every asset command again, but the
# outputs keep their times when their bytes are the same, and Ninja (which
# checks an output's time again after its command) then leaves the embedding
# of the resources and everything after it alone.
set(PELVORA_ASSET_NEW "${PELVORA_ASSET_OUT}/new")
file(MAKE_DIRECTORY "${PELVORA_ASSET_NEW}")

# pelvora_asset_command(OUTPUT <output>... RUN <arguments>... [RUN <arguments>...] COMMENT <text>
#                       [DEPENDS <file>...]): each RUN is one call of the
# asset compiler, its arguments naming the outputs as they are in OUTPUT.
function(pelvora_asset_command)
  # The arguments by the keyword before them; each RUN starts a call.
  set(outputs "")
  set(depends "")
  set(comment "")
  set(calls "")
  set(keyword "")
  foreach(word IN LISTS ARGN)
    if(word MATCHES "^(OUTPUT|RUN|DEPENDS|COMMENT)$")
      set(keyword ${word})
      if(keyword STREQUAL "RUN")
        list(APPEND calls COMMAND pelvora-assets)
      endif()
    elseif(keyword STREQUAL "OUTPUT")
      list(APPEND outputs "${word}")
    elseif(keyword STREQUAL "DEPENDS")
      list(APPEND depends "${word}")
    elseif(keyword STREQUAL "COMMENT")
      set(comment "${word}")
    elseif(keyword STREQUAL "RUN")
      # An output of the command is written to its fresh copy.
      if(word IN_LIST outputs)
        get_filename_component(name "${word}" NAME)
        set(word "${PELVORA_ASSET_NEW}/${name}")
      endif()
      list(APPEND calls "${word}")
    else()
      message(FATAL_ERROR "pelvora_asset_command: \"${word}\" comes before OUTPUT")
    endif()
  endforeach()
  foreach(output IN LISTS outputs)
    get_filename_component(name "${output}" NAME)
    list(APPEND calls COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PELVORA_ASSET_NEW}/${name}" "${output}")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    ${calls}
    DEPENDS pelvora-assets ${depends}
    COMMENT "${comment}"
    VERBATIM)
endfunction()

# pelvora_asset(<kind> <source> <output> [<second output>])
function(pelvora_asset kind source)
  pelvora_asset_command(OUTPUT ${ARGN} RUN ${kind} ${source} ${ARGN} DEPENDS ${source}
    COMMENT "Compiling ${kind} ${source}")
endfunction()

pelvora_asset(font "${asset_src}/font/cp437.txt" "${PELVORA_ASSET_OUT}/font.igf")
foreach(sound death pickup menu thud)
  pelvora_asset(wave "${asset_src}/sounds/${sound}.txt" "${PELVORA_ASSET_OUT}/${sound}.wav")
endforeach()
pelvora_asset(icon "${asset_src}/icon/pelvora.txt" "${PELVORA_ASSET_OUT}/icon_group.bin" "${PELVORA_ASSET_OUT}/icon_image.bin")
# The played map is checked (heart totals, fixed places, pipe pairs) before it
# is compiled: a map that fails a check breaks the build.
pelvora_asset_command(
  OUTPUT "${PELVORA_ASSET_OUT}/level.dat" "${PELVORA_ASSET_OUT}/map-report.txt"
  RUN report "${asset_src}/map/world.txt" "${PELVORA_ASSET_OUT}/map-report.txt"
  RUN map "${asset_src}/map/world.txt" "${PELVORA_ASSET_OUT}/level.dat"
  DEPENDS "${asset_src}/map/world.txt"
  COMMENT "Checking and compiling the played map")
# jump.wav is a file of the game's application folder, not a resource. That
# folder is the executable's, or the one above it when the executable's folder
# name ends in release or debug, in any case (build/release/pelvora keeps its
# files in build/).
get_filename_component(binary_folder_name "${PROJECT_BINARY_DIR}" NAME)
string(TOUPPER "${binary_folder_name}" binary_folder_name)
if(binary_folder_name MATCHES "(RELEASE|DEBUG)$")
  get_filename_component(PELVORA_APP_FOLDER "${PROJECT_BINARY_DIR}" DIRECTORY)
else()
  set(PELVORA_APP_FOLDER "${PROJECT_BINARY_DIR}")
endif()
set(PELVORA_JUMP_WAV "${PELVORA_APP_FOLDER}/jump.wav")
pelvora_asset(wave "${asset_src}/sounds/jump.txt" "${PELVORA_JUMP_WAV}")
add_custom_target(pelvora_jump_wav ALL DEPENDS "${PELVORA_JUMP_WAV}")

# The game's resources, made by one target. Targets in other folders that
# embed them depend on it: Unix Makefiles know the rule of a generated file
# only in the folders of the targets that use it, so without the dependency a
# first build of such a target finds no rule for the files.
set(pelvora_game_resource_list
  110 WAVE "${PELVORA_ASSET_OUT}/font.igf"
  105 WAVE "${PELVORA_ASSET_OUT}/death.wav"
  106 WAVE "${PELVORA_ASSET_OUT}/pickup.wav"
  107 WAVE "${PELVORA_ASSET_OUT}/menu.wav"
  108 WAVE "${PELVORA_ASSET_OUT}/thud.wav"
  109 WAVE "${PELVORA_ASSET_OUT}/level.dat"
  101 14 "${PELVORA_ASSET_OUT}/icon_group.bin"
  1 3 "${PELVORA_ASSET_OUT}/icon_image.bin")
set(pelvora_game_resource_files ${pelvora_game_resource_list})
list(FILTER pelvora_game_resource_files INCLUDE REGEX "^${PELVORA_ASSET_OUT}/")
add_custom_target(pelvora_game_assets DEPENDS ${pelvora_game_resource_files})

# pelvora_game_resources(<target>): the game's resources in an executable.
function(pelvora_game_resources target)
  pelvora_add_resources(${target} RESOURCES ${pelvora_game_resource_list})
  add_dependencies(${target} pelvora_game_assets)
endfunction()
