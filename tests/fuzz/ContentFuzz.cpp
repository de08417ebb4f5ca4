// One content file (MB_FUZZ_FILE) replaced by the input, the others as shipped, read by the
// game's own loader.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "scene/Content.h"

namespace {

const std::filesystem::path& ContentDir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path made = fuzz::Scratch() / "content";
    std::filesystem::create_directories(made);
    for (const char* file : scene::kContentFiles) {
      std::filesystem::copy_file(std::filesystem::path(MB_ASSETS_DIR) / file, made / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return made;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WriteFile(ContentDir() / MB_FUZZ_FILE, fuzz::Bytes(data, size));
  (void)scene::LoadContent(ContentDir());
  return 0;
}
