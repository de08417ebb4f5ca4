# Included from bench/CMakeLists.txt.
add_executable(bench_anim ${CMAKE_CURRENT_LIST_DIR}/bench_anim.cpp)
target_link_libraries(bench_anim PRIVATE platform_anim benchmark::benchmark)
mb_warnings(bench_anim)
