#pragma once

#include <string>

namespace test_support {

// The screens a phone game meets: 9:16 drawn and headless, 9:19.5 and 9:20 phones, a 3:4
// tablet and a landscape desktop window.
struct ScreenShape {
  int width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
inline constexpr ScreenShape kScreenShapes[] = {{540, 960},   {1080, 1920}, {1080, 2340},
                                                {1080, 2400}, {1536, 2048}, {1920, 1080}};

}  // namespace test_support
