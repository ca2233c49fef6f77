# The layer names its fault points from their one table
# (platform/internal/FaultPoints.h), and the compiler holds each name against
# it: with the layer's include path a check of a point of the table builds,
# directly or through a helper that takes a point, and a check of a
# misspelled point, or of a name known only as the program runs, does not.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... "-DINCLUDE_DIRS=<dir;...>"
#         -P fault_point_names.cmake
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/LayerSyntaxCheck.cmake")

# A helper of the layer that checks the point it is given, as the COM
# methods' and the GDI calls' helpers do.
set(prelude [=[
#include "platform/internal/Faults.h"

DWORD Through(Platform::Faults::FaultPoint point) { return Platform::Faults::Check(point); }
]=])

# compile(<name> <body> <rc> <errors>): compiles the prelude and <body>.
function(compile name body rc_out errors_out)
  file(WRITE "${WORK_DIR}/${name}.cpp" "${prelude}\n${body}\n")
  execute_process(COMMAND "${CXX_COMPILER}" ${flags} "${WORK_DIR}/${name}.cpp"
    RESULT_VARIABLE rc ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${errors_out} "${errors}" PARENT_SCOPE)
endfunction()

compile(in_table [=[
DWORD Direct() { return Platform::Faults::Check("CreateFileW"); }
DWORD ComMethod() { return Through("IDirectDraw::CreateSurface"); }
]=] rc errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "checks of points of the table do not build with the layer's include path:\n${errors}")
endif()

# refused(<name> <body> <says>): <body> does not build, and the compiler says
# <says> of it.
set(failures "")
function(refused name body says)
  compile(${name} "${body}" rc errors)
  if(rc EQUAL 0)
    set(failures "${failures}${name}: builds: ${body}\n" PARENT_SCOPE)
  elseif(NOT errors MATCHES "${says}")
    set(failures "${failures}${name}: refused, but not for its name (\"${says}\" not said):\n${errors}\n"
      PARENT_SCOPE)
  endif()
endfunction()
refused(misspelled [=[DWORD Direct() { return Platform::Faults::Check("CreateFileWW"); }]=]
  NotInTheTableOfFaultPoints)
refused(misspelled_through_a_helper [=[DWORD ComMethod() { return Through("IDirectDraw::CreateSurfac"); }]=]
  NotInTheTableOfFaultPoints)
refused(other_case [=[DWORD Direct() { return Platform::Faults::Check("createfilew"); }]=]
  NotInTheTableOfFaultPoints)
refused(named_at_run_time [=[DWORD Named(const char* name) { return Platform::Faults::Check(name); }]=]
  "constant expression")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "checks of points of the table build; a misspelled point and a name known only at run time do not")
