# Included from bench/CMakeLists.txt.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  message(WARNING "bench_physics figures are only meaningful in a Release build")
endif()

add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
target_link_libraries(bench_physics PRIVATE platform_physics benchmark::benchmark)
mb_warnings(bench_physics)
