# The picture converter: a scripted run's frames and "shot.igf" into PNG, and
# the picture of the whole played map.
find_package(PNG REQUIRED)
add_library(pngfile STATIC ${PROJECT_SOURCE_DIR}/tools/png/PngFile.cpp)
target_include_directories(pngfile PUBLIC ${PELVORA_INCLUDE_DIRS})
target_link_libraries(pngfile PUBLIC PNG::PNG)
pelvora_warnings(pngfile)

add_executable(pelvora-png ${PROJECT_SOURCE_DIR}/tools/topng.cpp)
target_include_directories(pelvora-png PRIVATE ${PELVORA_INCLUDE_DIRS})
target_link_libraries(pelvora-png PRIVATE grafik assettools pngfile)
pelvora_warnings(pelvora-png)
