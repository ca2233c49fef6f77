# Build-time half of pelvora_add_resources: writes C++ that registers each
# listed file as a resource. Run as: cmake -DMANIFEST=<file> -DOUTPUT=<file> -P
# The manifest holds three lines per resource: name, type, file.

include("${CMAKE_CURRENT_LIST_DIR}/PelvoraResourceEntry.cmake")

file(STRINGS "${MANIFEST}" lines)
list(LENGTH lines n)

# A resource name or type as the registration takes it: an id or a text.
function(resource_key value out)
  if(value MATCHES "^[0-9]+$" AND value LESS 65536)
    set(${out} "${value}" PARENT_SCOPE)
  else()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "u\"${value}\"" PARENT_SCOPE)
  endif()
endfunction()

set(arrays "")
set(calls "")
set(i 0)
set(k 0)
while(i LESS n)
  pelvora_resource_entry(lines ${i})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "resource file not found: ${file}")
  endif()
  file(SIZE "${file}" size)
  if(size EQUAL 0)
    set(bytes "0")
  else()
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Lines of 32 bytes keep the generated file readable by tools.
    string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  endif()
  resource_key("${name}" name_key)
  resource_key("${type}" type_key)
  string(APPEND arrays "// ${file}\nalignas(8) const unsigned char kResource${k}[] = {\n${bytes}\n};\n\n")
  string(APPEND calls "    Platform::RegisterResource(${type_key}, ${name_key}, kResource${k}, ${size});\n")
  math(EXPR i "${i} + 3")
  math(EXPR k "${k} + 1")
endwhile()

set(text "// Generated at build time from a resource list; edit the list, not this file.\n")
string(APPEND text "#include \"platform/Resource.h\"\n\nnamespace {\n\n${arrays}")
string(APPEND text "struct Registration {\n  Registration() {\n${calls}  }\n};\n\nconst Registration kRegistration;\n\n}  // namespace\n")
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
