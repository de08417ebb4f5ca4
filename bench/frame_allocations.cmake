# Included from bench/CMakeLists.txt.
add_executable(bench_frame_allocations ${CMAKE_CURRENT_LIST_DIR}/bench_frame_allocations.cpp)
target_link_libraries(bench_frame_allocations PRIVATE app benchmark::benchmark)
target_compile_definitions(bench_frame_allocations PRIVATE MB_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_dependencies(bench_frame_allocations figures)
mb_warnings(bench_frame_allocations)
set_target_properties(bench_frame_allocations PROPERTIES ENABLE_EXPORTS ON)  # names in allocation stacks
