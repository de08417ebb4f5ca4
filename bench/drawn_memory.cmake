# Included from bench/CMakeLists.txt.
add_executable(bench_drawn_memory ${CMAKE_CURRENT_LIST_DIR}/bench_drawn_memory.cpp)
target_link_libraries(bench_drawn_memory PRIVATE app benchmark::benchmark)
target_compile_definitions(bench_drawn_memory PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_dependencies(bench_drawn_memory figures)
mb_warnings(bench_drawn_memory)
