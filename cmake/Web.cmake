# The browser and Node build (emscripten). Third-party libraries come from build/web-deps
# (scripts/web-deps.sh builds them from Debian's sources); the generated figures and sounds come
# from a native build, whose tools made them.
set(MB_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "the browser build's third-party libraries")
set(MB_NATIVE_BUILD "${PROJECT_SOURCE_DIR}/build/release" CACHE PATH
  "the native build whose generated figures and sounds the browser build ships")
if(NOT EXISTS "${MB_WEB_DEPS}/sqlite.version")
  message(FATAL_ERROR "no browser libraries in ${MB_WEB_DEPS}: run scripts/web-deps.sh first")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${MB_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${MB_WEB_DEPS}")
set(ENV{PKG_CONFIG_LIBDIR} "${MB_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Header-only libraries: their configs point at the headers linked into the deps folder.
set(glm_DIR "${PROJECT_SOURCE_DIR}/cmake/web" CACHE PATH "" FORCE)
set(nlohmann_json_DIR "${PROJECT_SOURCE_DIR}/cmake/web" CACHE PATH "" FORCE)
set(GTest_DIR "${MB_WEB_DEPS}/lib/cmake/GTest" CACHE PATH "" FORCE)
# WebGL 2 is OpenGL ES 3.0; emscripten's GL library stands in for libGLESv2.
set(MB_GLESV2 GL CACHE STRING "" FORCE)
# The game looks for them in the page's data package, where the same path holds on every machine;
# the Node build plays headless and loads neither.
set(MB_GENERATED_DIR "/game")
add_link_options(-sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Source file names the code quotes are told from the source folder: the shipped wasm holds no
# path of the machine that built it.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Node: the host's file system, one run from main() to exit.
function(mb_node_executable target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
endfunction()

# SDL built from Debian's source, not emscripten's own port config (which downloads SDL).
set(SDL2_DIR "${MB_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "" FORCE)
# SDL's static build names its target -static; the game links the plain name.
find_package(SDL2 REQUIRED)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
