# The picture converter: a scripted run's frames and "shot.igf" into PNG.
find_package(PNG REQUIRED)
add_executable(pelvora-png ${PROJECT_SOURCE_DIR}/tools/topng.cpp)
target_include_directories(pelvora-png PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(pelvora-png PRIVATE grafik PNG::PNG)
pelvora_warnings(pelvora-png)
