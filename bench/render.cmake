# Included from bench/CMakeLists.txt.
add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp)
target_link_libraries(bench_render PRIVATE scene game platform_gles platform_prefs
  benchmark::benchmark)
target_compile_definitions(bench_render PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
  MB_GAME="$<TARGET_FILE:merge_battle>")
mb_warnings(bench_render)
