# Included from bench/CMakeLists.txt.
add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/bench_memory.cpp)
target_link_libraries(bench_memory PRIVATE app benchmark::benchmark)
target_compile_definitions(bench_memory PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
mb_warnings(bench_memory)
