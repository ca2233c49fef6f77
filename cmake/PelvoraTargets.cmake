# Helpers shared by every target of the project.

# Filled as the libraries are made, from empty at each configure.
set(PELVORA_ALL_LIBRARIES "" CACHE INTERNAL "")
set(PELVORA_HEADER_DIRS "" CACHE INTERNAL "")
set(PELVORA_API_ROOTS "" CACHE INTERNAL "")

option(PELVORA_WERROR "Treat compiler warnings as errors" OFF)

function(pelvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${PELVORA_WERROR}>:-Werror>)
endfunction()

# The include path. Code includes headers by their path from the repository
# root ("core/Core.h", "platform/Windows.h"), but the repository root itself
# is the include path of the platform layer, its test control and the tests
# only: through it every file below platform/ is reachable. Code above the
# layer includes through two other roots, which hold no private header of the
# layer:
# - platform/include, the layer's API ("platform/Windows.h" and the rest);
# - PELVORA_SUBSYSTEM_ROOT, a folder of the build tree with a link to each
#   folder of the code above the layer, and none to platform/.
# So a file above the layer that includes "platform/internal/...",
# "platform/host/...", "platform/testing/..." or another header of platform/
# outside its API finds no such file, and does not build.
set(PELVORA_SUBSYSTEM_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${PELVORA_SUBSYSTEM_ROOT})
foreach(folder IN ITEMS core Common devices gui shell gamebase winhelpers game tools)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${PELVORA_SUBSYSTEM_ROOT}/${folder} SYMBOLIC)
endforeach()
# The include path of a target above the layer that links none of the
# libraries (a plug-in, a tool's own library).
set(PELVORA_INCLUDE_DIRS ${PELVORA_SUBSYSTEM_ROOT} ${PROJECT_SOURCE_DIR}/platform/include)

# pelvora_library(<name> <folder> [API <root>] [DEPENDS libs...] [EXCLUDE folders...])
# Builds every .cpp below <folder> into the static library <name>. Its public
# headers are those below <folder>, or, with API, those below the include root
# <root> (which holds <folder>/... itself): only they are installed.
function(pelvora_library name folder)
  cmake_parse_arguments(ARG "" "API" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${ex}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  add_library(Pelvora::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/pelvora>)
  if(ARG_API)
    # Its users see the API root; the library itself includes its private
    # headers from the repository root.
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${ARG_API}>)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set(PELVORA_API_ROOTS ${PELVORA_API_ROOTS} ${ARG_API} CACHE INTERNAL "")
  else()
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PELVORA_SUBSYSTEM_ROOT}>)
    set(PELVORA_HEADER_DIRS ${PELVORA_HEADER_DIRS} ${folder} CACHE INTERNAL "")
  endif()
  target_compile_features(${name} PUBLIC cxx_std_20)
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  pelvora_warnings(${name})
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME pelvora_${name})
  set(PELVORA_ALL_LIBRARIES ${PELVORA_ALL_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# pelvora_real_host(<target>): a program that opens real windows links the
# SDL host where the build has it (PELVORA_WITH_SDL), and defaults to it;
# built without it, the program runs on the headless host.
function(pelvora_real_host target)
  if(TARGET sdlhost)
    target_link_libraries(${target} PRIVATE sdlhost)
  endif()
endfunction()
