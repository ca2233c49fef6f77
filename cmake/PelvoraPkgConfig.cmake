# pkg-config files of the installed libraries, one a library
# (lib/pkgconfig/pelvora-<name>.pc), for projects that are not built with
# CMake:
#
#   c++ main.cpp $(pkg-config --cflags --libs pelvora-grafik pelvora-sdlhost)
#
# Each file requires the files of the Pelvora libraries its library links, so
# pkg-config gives the libraries in the order a linker needs them, the layer
# last. The libraries are static: what they need from the system is needed
# by every program that links them, so it is in Requires and Libs, which
# plain --libs gives (and --static as well). The headers are C++20: the
# flags say so.
#
# A file names its prefix from where it lies (${pcfiledir}), so a package
# installed with --prefix into any folder, or moved, stays usable.

# pelvora_pkgconfig(<target> <description> [REQUIRES <module>...] [LIBS <flag>...])
# Installs the file of <target>: the Pelvora libraries it links and the
# system's modules and linker flags it needs besides.
function(pelvora_pkgconfig target description)
  cmake_parse_arguments(ARG "" "" "REQUIRES;LIBS" ${ARGN})
  set(requires "")
  get_target_property(linked ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS linked)
    if(TARGET ${lib} AND lib IN_LIST PELVORA_ALL_LIBRARIES)
      list(APPEND requires "pelvora-${lib}")
    endif()
  endforeach()
  list(APPEND requires ${ARG_REQUIRES})
  list(JOIN requires " " requires)
  set(libs "")
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT lib MATCHES "^-")
      set(lib "-l${lib}")
    endif()
    list(APPEND libs "${lib}")
  endforeach()
  list(JOIN libs " " libs)
  if(libs)
    string(PREPEND libs " ")
  endif()
  get_target_property(output ${target} OUTPUT_NAME)
  # What a program links by name: the SDL host's linker script (see below),
  # or the library itself.
  get_target_property(linked_name ${target} PELVORA_LINKED_NAME)
  if(linked_name)
    set(output ${linked_name})
  endif()
  file(RELATIVE_PATH to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(cflags "-I\${includedir}/pelvora")
  if(target STREQUAL "platform")
    # Every library includes the layer's headers: its flags reach them all.
    string(PREPEND cflags "-std=c++20 ")
  endif()
  set(file ${PROJECT_BINARY_DIR}/pkgconfig/pelvora-${target}.pc)
  file(WRITE ${file}
"prefix=\${pcfiledir}/${to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: pelvora-${target}
Description: ${description}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Cflags: ${cflags}
Libs: -L\${libdir} -l${output}${libs}
")
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
