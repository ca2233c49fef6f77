# The automated player: a route search over the game's own rules, the trap
# check along a route and its replay, and the tool that writes the route it
# finds.
add_library(maproute STATIC
  ${PROJECT_SOURCE_DIR}/tools/route/Figure.cpp
  ${PROJECT_SOURCE_DIR}/tools/route/Guide.cpp
  ${PROJECT_SOURCE_DIR}/tools/route/HeldKeys.cpp
  ${PROJECT_SOURCE_DIR}/tools/route/Replay.cpp
  ${PROJECT_SOURCE_DIR}/tools/route/Route.cpp
  ${PROJECT_SOURCE_DIR}/tools/route/Search.cpp
  ${PROJECT_SOURCE_DIR}/tools/route/TrapGraph.cpp)
pelvora_include_path(maproute PUBLIC tools/route)
target_link_libraries(maproute PUBLIC game assettools)
pelvora_warnings(maproute)

add_executable(pelvora-route ${PROJECT_SOURCE_DIR}/tools/route/main.cpp)
target_link_libraries(pelvora-route PRIVATE maproute)
pelvora_warnings(pelvora-route)
