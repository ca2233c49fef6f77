# Checks of the order between the libraries, run when the project is
# configured.

# pelvora_direct_links(<target> <out>): the targets that <target> links
# itself, by its LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES. Aliases count as
# the target they name; names inside generator expressions ($<LINK_ONLY:...>,
# a static library's private links) count as well.
function(pelvora_direct_links target out)
  set(direct "")
  foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${property})
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${lib}")
      foreach(name IN LISTS names)
        if(TARGET ${name})
          get_target_property(aliased ${name} ALIASED_TARGET)
          if(aliased)
            set(name ${aliased})
          endif()
          list(APPEND direct ${name})
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES direct)
  set(${out} ${direct} PARENT_SCOPE)
endfunction()

# pelvora_linked_targets(<target> <out> [CHAIN <to> <chain>]): the targets
# that <target> links, directly or through the targets it links; with CHAIN,
# also a shortest chain of links from <target> to <to>, as
# "target -> ... -> to" ("" when it does not link <to>).
function(pelvora_linked_targets target out)
  cmake_parse_arguments(ARG "" "" "CHAIN" ${ARGN})
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  set(seen ${target})
  set(todo ${target})
  set(via_${target} "${target}")
  while(todo)
    list(POP_FRONT todo current)
    pelvora_direct_links(${current} direct)
    foreach(name IN LISTS direct)
      if(NOT name IN_LIST seen)
        list(APPEND seen ${name})
        list(APPEND todo ${name})
        set(via_${name} "${via_${current}} -> ${name}")
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
  if(ARG_CHAIN)
    list(GET ARG_CHAIN 0 to)
    list(GET ARG_CHAIN 1 chain)
    set(${chain} "${via_${to}}" PARENT_SCOPE)
  endif()
endfunction()

# pelvora_check_layers(LAYERS <layer>... [OUTSIDE <library>...])
# The layers of the libraries from the top down, each the names of its
# libraries apart by spaces (a name that is no target of this build, such as
# a library the build leaves out, is passed over). A library links, directly
# or through the ones it links, only libraries of the layers below its own:
# a link up, or to a peer in its own layer, stops the configure. The OUTSIDE
# libraries stand beside the layers, and no library of the layers links one.
# Every library made in the project's top folder that a target can link has
# a layer or stands OUTSIDE, so that a new one cannot pass unchecked.
function(pelvora_check_layers)
  cmake_parse_arguments(ARG "" "" "LAYERS;OUTSIDE" ${ARGN})
  set(libraries "")
  list(LENGTH ARG_LAYERS rank)
  foreach(layer IN LISTS ARG_LAYERS)
    math(EXPR rank "${rank} - 1")
    string(REPLACE " " ";" members "${layer}")
    foreach(lib IN LISTS members)
      if(TARGET ${lib})
        list(APPEND libraries ${lib})
        set(rank_${lib} ${rank})
      endif()
    endforeach()
  endforeach()

  set(problems "")
  get_property(made DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS made)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$"
        AND NOT target IN_LIST libraries AND NOT target IN_LIST ARG_OUTSIDE)
      string(APPEND problems "the library ${target} has no layer: give it one in the order "
        "(pelvora_check_layers in ${PROJECT_SOURCE_DIR}/CMakeLists.txt)\n")
    endif()
  endforeach()

  # From the bottom up. A library that links a wrong one through another of
  # the layers is not told: the wrong link is that one's, and told there.
  list(REVERSE libraries)
  foreach(from IN LISTS libraries)
    pelvora_linked_targets(${from} linked)
    foreach(to IN LISTS linked)
      if(to IN_LIST ARG_OUTSIDE)
        set(why "${to} stands outside the layers, and no library of them may link it")
      elseif(to IN_LIST libraries AND rank_${to} EQUAL rank_${from})
        string(CONCAT why "the two are peers, in one layer, and neither may link the other; move what they "
          "share below both")
      elseif(to IN_LIST libraries AND rank_${to} GREATER rank_${from})
        string(CONCAT why "${to} is in a layer above that of ${from}, which may link only the libraries "
          "below it; move what ${from} uses of ${to} down")
      else()
        continue()
      endif()
      pelvora_linked_targets(${from} linked_again CHAIN ${to} chain)
      string(REPLACE " -> " ";" between "${chain}")
      list(POP_FRONT between)
      list(POP_BACK between)
      set(through_layers FALSE)
      foreach(lib IN LISTS between)
        if(lib IN_LIST libraries)
          set(through_layers TRUE)
        endif()
      endforeach()
      if(NOT through_layers)
        string(APPEND problems "${from} links ${to} (${chain}): ${why}\n")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN ARG_LAYERS " > " order)
    message(FATAL_ERROR "The libraries break their layers (from the top down: ${order}):\n${problems}")
  endif()
endfunction()
