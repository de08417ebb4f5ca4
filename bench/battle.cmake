# Included from bench/CMakeLists.txt.
add_executable(bench_battle ${CMAKE_CURRENT_LIST_DIR}/bench_battle.cpp)
target_link_libraries(bench_battle PRIVATE scene game benchmark::benchmark)
target_compile_definitions(bench_battle PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
mb_warnings(bench_battle)
