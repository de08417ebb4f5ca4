# Included from bench/CMakeLists.txt.
add_executable(bench_saved_frames ${CMAKE_CURRENT_LIST_DIR}/bench_saved_frames.cpp)
target_link_libraries(bench_saved_frames PRIVATE app benchmark::benchmark)
target_compile_definitions(bench_saved_frames PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_dependencies(bench_saved_frames figures)
mb_warnings(bench_saved_frames)
