# Included from bench/CMakeLists.txt.
add_executable(bench_game ${CMAKE_CURRENT_LIST_DIR}/bench_game.cpp)
target_link_libraries(bench_game PRIVATE scene game benchmark::benchmark)
target_compile_definitions(bench_game PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
mb_warnings(bench_game)
