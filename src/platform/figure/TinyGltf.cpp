// The one place the glTF reader and writer are compiled. Its header is a system header, so
// its own warnings stay out of our -Werror build.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
