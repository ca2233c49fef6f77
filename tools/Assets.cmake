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

# pelvora_asset(<kind> <source> <output> [<second output>])
function(pelvora_asset kind source)
  set(outputs ${ARGN})
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND pelvora-assets ${kind} ${source} ${outputs}
    DEPENDS pelvora-assets ${source}
    COMMENT "Compiling ${kind} ${source}"
    VERBATIM)
endfunction()

pelvora_asset(font "${asset_src}/font/cp437.txt" "${PELVORA_ASSET_OUT}/font.igf")
foreach(sound death pickup menu thud)
  pelvora_asset(wave "${asset_src}/sounds/${sound}.txt" "${PELVORA_ASSET_OUT}/${sound}.wav")
endforeach()
pelvora_asset(icon "${asset_src}/icon/pelvora.txt" "${PELVORA_ASSET_OUT}/icon_group.bin" "${PELVORA_ASSET_OUT}/icon_image.bin")
# The played map is checked (heart totals, fixed places, pipe pairs) before it
# is compiled: a map that fails a check breaks the build.
add_custom_command(
  OUTPUT "${PELVORA_ASSET_OUT}/level.dat" "${PELVORA_ASSET_OUT}/map-report.txt"
  COMMAND pelvora-assets report "${asset_src}/map/world.txt" "${PELVORA_ASSET_OUT}/map-report.txt"
  COMMAND pelvora-assets map "${asset_src}/map/world.txt" "${PELVORA_ASSET_OUT}/level.dat"
  DEPENDS pelvora-assets "${asset_src}/map/world.txt"
  COMMENT "Checking and compiling the played map"
  VERBATIM)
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
