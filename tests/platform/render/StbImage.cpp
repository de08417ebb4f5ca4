// The one translation unit that holds the image reader's and writer's implementations; their own
// warnings are silenced for this file alone (see CMakeLists.txt).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
