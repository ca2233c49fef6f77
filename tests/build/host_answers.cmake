# The interface between the layer and the machine (platform/host/Host.h,
# IHost) answers none of its calls itself, so a host that leaves one out does
# not build: every call it declares is named by the compiler as unanswered
# when a host that answers nothing but its name is made. Its calls are read
# from the header, so a call added with an answer of its own in IHost fails
# this check.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... "-DINCLUDE_DIRS=<dir;...>"
#         -P host_answers.cmake
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/LayerSyntaxCheck.cmake")

# The calls IHost declares: the names of its virtual functions but the
# destructor.
file(READ "${SOURCE_DIR}/platform/host/Host.h" header)
string(FIND "${header}" "class IHost {" start)
if(start LESS 0)
  message(FATAL_ERROR "platform/host/Host.h declares no class IHost")
endif()
string(SUBSTRING "${header}" ${start} -1 header)
string(FIND "${header}" "\n};" end)
string(SUBSTRING "${header}" 0 ${end} header)
string(REGEX MATCHALL "virtual [^(;]*[ *&]([A-Za-z0-9_]+)\\(" declarations "${header}")
set(calls "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*[ *&]([A-Za-z0-9_]+)\\($" "\\1" call "${declaration}")
  list(APPEND calls ${call})
endforeach()
list(REMOVE_ITEM calls Name)
list(LENGTH calls count)
if(count LESS 30)
  message(FATAL_ERROR "too few calls found in IHost (${count}): ${calls}")
endif()

set(host [=[
#include "platform/host/Host.h"

class AnswersNothing : public Platform::Host::IHost {
 public:
  const char* Name() const override { return "nothing"; }
};
]=])
file(WRITE "${WORK_DIR}/declared.cpp" "${host}")
execute_process(COMMAND "${CXX_COMPILER}" ${flags} "${WORK_DIR}/declared.cpp"
  RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a host class does not build with the layer's include path:\n${errors}")
endif()
file(WRITE "${WORK_DIR}/made.cpp" "${host}\nPlatform::Host::IHost* Make() { return new AnswersNothing(); }\n")
execute_process(COMMAND "${CXX_COMPILER}" ${flags} "${WORK_DIR}/made.cpp"
  RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "a host that answers none of the calls of IHost builds")
endif()
set(answered "")
foreach(call IN LISTS calls)
  # GCC names it as IHost::<call>(...), clang as method '<call>'.
  if(NOT errors MATCHES "IHost::${call}\\(" AND NOT errors MATCHES "method '${call}'")
    list(APPEND answered ${call})
  endif()
endforeach()
if(answered)
  list(JOIN answered ", " answered)
  message(FATAL_ERROR "IHost answers these calls itself, so a host compiles without answering them: "
    "${answered}\n(the compiler said:)\n${errors}")
endif()
message(STATUS "a host that answers none of the ${count} calls of IHost does not build, each call named")
