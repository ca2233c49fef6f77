# Compiles files into an executable as its resource table.
#
#   pelvora_add_resources(<target> [LIST <list-file>] [RESOURCES <name> <type> <file> ...])
#
# Each resource is a name (a number 0..65535 is an id, anything else a text
# name), a type (likewise: "WAVE", or a number) and a file. A list file holds
# one resource per line in the same order, "#" starts a comment, ${VAR}
# references are expanded and relative files are taken from the list file's
# folder. At build time the files become generated C++ in the build folder
# (regenerated when a file changes) that registers them with the platform's
# resource table before main runs; the bytes are used in place, never copied.
# The target must be an executable: a static library would drop the
# unreferenced registration.

set(PELVORA_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/PelvoraEmbed.cmake" CACHE INTERNAL "")
set(PELVORA_RESOURCE_ENTRY_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/PelvoraResourceEntry.cmake" CACHE INTERNAL "")
include(${PELVORA_RESOURCE_ENTRY_SCRIPT})

function(pelvora_add_resources target)
  cmake_parse_arguments(ARG "" "LIST" "RESOURCES" ${ARGN})
  set(entries ${ARG_RESOURCES})
  set(depends "")
  if(ARG_LIST)
    get_filename_component(list_file "${ARG_LIST}" ABSOLUTE)
    get_filename_component(list_dir "${list_file}" DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
    file(STRINGS "${list_file}" lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*$" "" line "${line}")
      string(CONFIGURE "${line}" line)
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      endif()
      string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$" matched "${line}")
      if(NOT matched)
        message(FATAL_ERROR "${list_file}: expected \"name type file\", got \"${line}\"")
      endif()
      set(file "${CMAKE_MATCH_3}")
      if(NOT IS_ABSOLUTE "${file}")
        set(file "${list_dir}/${file}")
      endif()
      list(APPEND entries "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${file}")
    endforeach()
  endif()

  list(LENGTH entries n)
  math(EXPR rest "${n} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "pelvora_add_resources(${target}): resources come as name, type, file")
  endif()
  # The generator script reads its entries from a file so that names and
  # paths need no quoting on the command line.
  set(manifest "")
  set(i 0)
  while(i LESS n)
    pelvora_resource_entry(entries ${i})
    get_filename_component(file "${file}" ABSOLUTE)
    string(APPEND manifest "${name}\n${type}\n${file}\n")
    list(APPEND depends "${file}")
    math(EXPR i "${i} + 3")
  endwhile()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  set(manifest_file "${out_dir}/resources.txt")
  set(source "${out_dir}/resources.cpp")
  file(CONFIGURE OUTPUT "${manifest_file}" CONTENT "${manifest}" @ONLY)
  add_custom_command(
    OUTPUT "${source}"
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest_file} -DOUTPUT=${source} -P ${PELVORA_EMBED_SCRIPT}
    DEPENDS ${depends} "${manifest_file}" "${PELVORA_EMBED_SCRIPT}" "${PELVORA_RESOURCE_ENTRY_SCRIPT}"
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
  target_link_libraries(${target} PRIVATE platform)
endfunction()
