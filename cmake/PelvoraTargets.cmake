# Helpers shared by every target of the project.

# Filled as the libraries are made, from empty at each configure.
set(PELVORA_ALL_LIBRARIES "" CACHE INTERNAL "")
set(PELVORA_HEADER_DIRS "" CACHE INTERNAL "")
set(PELVORA_API_ROOTS "" CACHE INTERNAL "")

option(PELVORA_WERROR "Treat compiler warnings as errors" OFF)

function(pelvora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${PELVORA_WERROR}>:-Werror>)
endfunction()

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
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/pelvora>)
  if(ARG_API)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${ARG_API}>)
    set(PELVORA_API_ROOTS ${PELVORA_API_ROOTS} ${ARG_API} CACHE INTERNAL "")
  else()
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
