include(CMakePackageConfigHelpers)

# Everything `cmake --install` copies, as one target for a build that makes
# only some of the tree (scripts/play.sh): the game, its sound file, the
# tools a player runs on the game's files and the libraries with their
# package.
add_custom_target(pelvora_product)
add_dependencies(pelvora_product pelvora pelvora_jump_wav pelvora-png pelvora-assets ${PELVORA_ALL_LIBRARIES})
if(TARGET sdlhost)
  add_dependencies(pelvora_product sdlhost)
endif()

install(TARGETS ${PELVORA_ALL_LIBRARIES}
  EXPORT PelvoraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The game, the screenshot converter (shot.igf to PNG) and the asset
# compiler (a map saved by the editor back to map source).
install(TARGETS pelvora pelvora-png pelvora-assets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PELVORA_JUMP_WAV} DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(dir IN LISTS PELVORA_HEADER_DIRS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelvora/${dir}
    FILES_MATCHING PATTERN "*.h"
    # What only the library itself uses stays out.
    PATTERN "internal" EXCLUDE)
endforeach()
# An include root of a library's API (the platform layer's) holds nothing
# else: it is installed as it is.
foreach(root IN LISTS PELVORA_API_ROOTS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${root}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelvora
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT PelvoraTargets
  NAMESPACE Pelvora::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pelvora)
# The SDL host has an export of its own, which the package loads only for a
# project that asks for it (the component sdlhost): only that one needs SDL2.
if(TARGET sdlhost)
  install(TARGETS sdlhost
    EXPORT PelvoraSdlHostTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT PelvoraSdlHostTargets
    NAMESPACE Pelvora::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pelvora)
endif()
configure_package_config_file(cmake/PelvoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PelvoraConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pelvora)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PelvoraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PelvoraConfig.cmake ${PROJECT_BINARY_DIR}/PelvoraConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Pelvora)

# The pkg-config files (cmake/PelvoraPkgConfig.cmake), and the SDL host's
# linker script that a program linked by name takes it through.
include(cmake/PelvoraPkgConfig.cmake)
pelvora_pkgconfig(platform "Pelvora's Windows-style platform layer (headless host)" REQUIRES freetype2 LIBS ${CMAKE_DL_LIBS})
pelvora_pkgconfig(core "Pelvora's core library: strings, streams, files, archives, XML, services, events, logging")
pelvora_pkgconfig(grafik "Pelvora's software graphics: pixel formats, images, pages, palettes, fonts")
pelvora_pkgconfig(winhelpers "Pelvora's folder, registry, shell, icon, version and process helpers")
pelvora_pkgconfig(devices "Pelvora's input and sound services")
pelvora_pkgconfig(gui "Pelvora's user-interface components and displayer")
pelvora_pkgconfig(shell "Pelvora's application frame, main loop, game-state manager and console")
pelvora_pkgconfig(gamebase "Pelvora's alternative framework: assets, splines, string tables")
pelvora_pkgconfig(game "The Pelvora game's library: its application, text screen, states, level and player")
if(TARGET sdlhost)
  pelvora_pkgconfig(sdlhost "Pelvora's SDL2 host: real windows, input and sound" REQUIRES sdl2 LIBS ${CMAKE_DL_LIBS})
  install(FILES ${PELVORA_SDLHOST_SCRIPT} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
