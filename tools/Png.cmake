# The picture converter: a scripted run's frames and "shot.igf" into PNG, and
# the picture of the whole played map.
find_package(PNG REQUIRED)
add_library(pngfile STATIC ${PROJECT_SOURCE_DIR}/tools/png/PngFile.cpp)
pelvora_include_path(pngfile PUBLIC tools/png)
# It writes the pictures of the asset tools (tools/lib/RgbImage.h).
target_link_libraries(pngfile PUBLIC assettools PNG::PNG)
pelvora_warnings(pngfile)

add_executable(pelvora-png ${PROJECT_SOURCE_DIR}/tools/topng.cpp)
target_link_libraries(pelvora-png PRIVATE grafik assettools pngfile)
pelvora_warnings(pelvora-png)
