# found(<header> <dirs> <out>): the file the compiler takes for
# #include "<header>" with the folders <dirs>, or "" when none holds it.
function(found header dirs out)
  foreach(dir IN LISTS dirs)
    if(EXISTS "${dir}/${header}" AND NOT IS_DIRECTORY "${dir}/${header}")
      file(REAL_PATH "${dir}/${header}" file)
      set(${out} "${file}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# found_elsewhere(<headers> <dirs> <root> <out>): those of the headers, named
# from the folder <root>, that the folders <dirs> do not find there: each as
# "<header> (<the file found, if any>)".
function(found_elsewhere headers dirs root out)
  set(elsewhere "")
  foreach(header IN LISTS headers)
    found("${header}" "${dirs}" file)
    file(REAL_PATH "${root}/${header}" own)
    if(NOT file STREQUAL own)
      list(APPEND elsewhere "${header} (${file})")
    endif()
  endforeach()
  set(${out} ${elsewhere} PARENT_SCOPE)
endfunction()

# found_any(<headers> <dirs> <out>): those of the headers that the folders
# <dirs> find, each as "<header> (<the file found>)".
function(found_any headers dirs out)
  set(reached "")
  foreach(header IN LISTS headers)
    found("${header}" "${dirs}" file)
    if(file)
      list(APPEND reached "${header} (${file})")
    endif()
  endforeach()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()
