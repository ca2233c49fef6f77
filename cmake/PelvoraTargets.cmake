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
# root ("core/Core.h", "Common/Grafik/Image.h", "platform/Windows.h"), but the
# repository root itself, through which every file of the tree is reachable,
# is on no target's include path. Each target that gives its path here has a
# folder of the build tree of its own, PELVORA_INCLUDE_ROOT/<target>, holding a link to each folder of
# its own headers and to the folder of each library it links, directly or
# through the libraries it links, and to none other. The layer's API comes
# from its own root, platform/include, which the layer hands to all that link
# it. So a file that includes a header of a library its target does not link
# (one above it, a peer, the game, a tool) finds no such file, and does not
# build; and above the layer neither does one that includes a header of
# platform/ outside its API. The layer's test control has an include root of
# its own too, platform/testing/include, which it hands to all that link it.
set(PELVORA_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
# The links of the last configure go: a target's links are made anew once
# every target has its links (pelvora_make_include_paths). Removing a link
# leaves the folder it points to alone.
file(REMOVE_RECURSE ${PELVORA_INCLUDE_ROOT})
set_property(GLOBAL PROPERTY PELVORA_INCLUDE_PATH_TARGETS "")

# pelvora_include_path(<target> [PUBLIC <folder>...] [PRIVATE <folder>...])
# <target>'s folder of links goes on its include path. The PUBLIC folders (of
# the repository root; a single header may stand for one) hold its headers
# that its users include: they reach them through their own folders of
# links, and the folder of links is on the path of the target's users too,
# for those that give no path of their own. The PRIVATE folders are reached
# by the target alone.
function(pelvora_include_path target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  set_target_properties(${target} PROPERTIES
    PELVORA_PUBLIC_HEADERS "${ARG_PUBLIC}" PELVORA_PRIVATE_HEADERS "${ARG_PRIVATE}")
  get_target_property(type ${target} TYPE)
  if(ARG_PUBLIC AND type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PELVORA_INCLUDE_ROOT}/${target}>)
  elseif(ARG_PUBLIC)
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PELVORA_INCLUDE_ROOT}/${target}>)
  else()
    target_include_directories(${target} PRIVATE ${PELVORA_INCLUDE_ROOT}/${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY PELVORA_INCLUDE_PATH_TARGETS ${target})
endfunction()

# pelvora_header_folders(<target> <out>): the folders of the headers that
# <target> reaches: its own and the public ones of every target it links.
function(pelvora_header_folders target out)
  pelvora_linked_targets(${target} linked)
  set(folders "")
  get_target_property(own ${target} PELVORA_PRIVATE_HEADERS)
  if(own)
    list(APPEND folders ${own})
  endif()
  foreach(lib IN ITEMS ${target} ${linked})
    get_target_property(public ${lib} PELVORA_PUBLIC_HEADERS)
    if(public)
      list(APPEND folders ${public})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# pelvora_make_include_paths(): the folders of links of every target that
# gave its path, from the links the targets have at the end of the
# configure. What each reaches is also written to PELVORA_INCLUDE_MANIFEST,
# for the test that checks the include paths against it: the public folders
# of every target (PELVORA_PUBLIC_FOLDERS) and those that each reaches
# (PELVORA_REACHES_<target>).
set(PELVORA_INCLUDE_MANIFEST ${PROJECT_BINARY_DIR}/PelvoraIncludePaths.cmake)
function(pelvora_make_include_paths)
  get_property(targets GLOBAL PROPERTY PELVORA_INCLUDE_PATH_TARGETS)
  set(manifest "")
  set(all_public "")
  foreach(target IN LISTS targets)
    set(root ${PELVORA_INCLUDE_ROOT}/${target})
    file(MAKE_DIRECTORY ${root})
    pelvora_header_folders(${target} folders)
    get_target_property(public ${target} PELVORA_PUBLIC_HEADERS)
    if(public)
      list(APPEND all_public ${public})
    endif()
    string(APPEND manifest "set(PELVORA_REACHES_${target} \"${folders}\")\n")
    # A folder inside another of the list is reached through that one's link.
    list(SORT folders)
    set(linked "")
    foreach(folder IN LISTS folders)
      set(inside FALSE)
      foreach(outer IN LISTS linked)
        string(FIND "${folder}/" "${outer}/" at)
        if(at EQUAL 0)
          set(inside TRUE)
        endif()
      endforeach()
      if(inside)
        continue()
      endif()
      list(APPEND linked ${folder})
      get_filename_component(parent ${root}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES all_public)
  file(WRITE ${PELVORA_INCLUDE_MANIFEST} "set(PELVORA_PUBLIC_FOLDERS \"${all_public}\")\n${manifest}")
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
  target_include_directories(${name} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/pelvora>)
  if(ARG_API)
    # Its users see the API root; the library itself reaches all of its
    # folder.
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${ARG_API}>)
    pelvora_include_path(${name} PRIVATE ${folder})
    set(PELVORA_API_ROOTS ${PELVORA_API_ROOTS} ${ARG_API} CACHE INTERNAL "")
  else()
    pelvora_include_path(${name} PUBLIC ${folder})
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
