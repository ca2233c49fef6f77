# What the checks that compile sources against the layer's headers share: an
# empty work folder, and in `flags` the compiler's options for a syntax check
# with the layer's include path (INCLUDE_DIRS), warnings as errors.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(dirs ${INCLUDE_DIRS})
list(REMOVE_ITEM dirs "")
if(NOT dirs)
  message(FATAL_ERROR "the layer's include path was not given")
endif()
set(flags -std=c++20 -fsyntax-only -Wall -Wextra -Werror)
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
