// The one translation unit that holds the TrueType rasteriser's implementation; its own warnings
// are silenced for this file alone (see CMakeLists.txt).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
