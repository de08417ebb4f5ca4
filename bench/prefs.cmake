# Included from bench/CMakeLists.txt.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  message(WARNING "bench_prefs figures are only meaningful in a Release build")
endif()

add_executable(bench_prefs ${CMAKE_CURRENT_LIST_DIR}/bench_prefs.cpp)
find_package(SQLite3 REQUIRED)
target_link_libraries(bench_prefs PRIVATE platform_prefs SQLite::SQLite3 benchmark::benchmark)
mb_warnings(bench_prefs)
