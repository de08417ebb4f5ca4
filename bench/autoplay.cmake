# Included from bench/CMakeLists.txt.
add_executable(bench_autoplay ${CMAKE_CURRENT_LIST_DIR}/bench_autoplay.cpp)
target_link_libraries(bench_autoplay PRIVATE app benchmark::benchmark)
target_compile_definitions(bench_autoplay PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
mb_warnings(bench_autoplay)
