# What pelvora_add_resources and its build-time half (PelvoraEmbed.cmake)
# share: their resources come as a list of three items each.

# pelvora_resource_entry(<list> <index>): sets name, type and file to those of
# the resource whose name is item <index> of the list variable <list>.
macro(pelvora_resource_entry list index)
  math(EXPR pelvora_type_index "${index} + 1")
  math(EXPR pelvora_file_index "${index} + 2")
  list(GET ${list} ${index} name)
  list(GET ${list} ${pelvora_type_index} type)
  list(GET ${list} ${pelvora_file_index} file)
endmacro()
