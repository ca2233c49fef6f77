# Checks of the order between the libraries, run when the project is
# configured.

# The targets that <target> links, directly or through the targets it links,
# by their LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES. Aliases count as the
# target they name; names inside generator expressions ($<LINK_ONLY:...>, a
# static library's private links) count as well.
function(pelvora_linked_targets target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${current} ${property})
      if(NOT libs)
        continue()
      endif()
      foreach(lib IN LISTS libs)
        string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${lib}")
        foreach(name IN LISTS names)
          if(TARGET ${name})
            list(APPEND todo ${name})
          endif()
        endforeach()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# pelvora_keep_apart(<a> <b>): two peer libraries, neither of which may link
# the other, not even through a third.
function(pelvora_keep_apart a b)
  foreach(pair IN ITEMS "${a};${b}" "${b};${a}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    pelvora_linked_targets(${from} linked)
    if(to IN_LIST linked)
      message(FATAL_ERROR "${from} links ${to}, directly or through the libraries it links "
        "(${linked}); the two are peers and neither may link the other: move what they share below both")
    endif()
  endforeach()
endfunction()
