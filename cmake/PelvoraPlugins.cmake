# Plug-in libraries. A plug-in holds little more than its "GetInterface"
# export: the services it hands out are compiled into the program that loads
# it, which exports its symbols to the libraries it loads. The layer loads
# "Name.dll" as "libName.so" from the folder of the executable only.

# Where the plug-ins are built: the folder of the test programs, which load
# them; programs elsewhere copy them next to themselves.
set(PELVORA_PLUGIN_DIR ${PROJECT_BINARY_DIR}/tests)

# pelvora_plugin(<name> <sources...>)
# A plug-in links none of the libraries, but includes the headers of the
# services it hands out: those of the devices library and the ones below it.
function(pelvora_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE ${PELVORA_INCLUDE_ROOT}/devices ${PROJECT_SOURCE_DIR}/platform/include)
  target_compile_features(${name} PRIVATE cxx_std_20)
  set_target_properties(${name} PROPERTIES
    PREFIX "lib" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${PELVORA_PLUGIN_DIR})
  pelvora_warnings(${name})
endfunction()

# A program that loads plug-ins: every library below the framework is linked
# whole and exported, so a plug-in finds the services it hands out.
function(pelvora_plugin_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  set(archives)
  foreach(lib IN ITEMS devices grafik core platform)
    list(APPEND archives $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
  add_dependencies(${target} devices grafik core platform)
endfunction()

# The plug-ins of the project.
pelvora_plugin(SoundPlug ${PROJECT_SOURCE_DIR}/devices/plugins/SoundPlug.cpp)
pelvora_plugin(InputPlug ${PROJECT_SOURCE_DIR}/devices/plugins/InputPlug.cpp)
