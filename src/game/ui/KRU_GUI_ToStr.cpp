#include <cmath>
#include <cstdio>

#include "game/ui/KRU_GUI.h"

namespace {

constexpr const char* kScaleSuffixes[] = {"", "K", "M", "B"};
constexpr std::size_t kMaxDigits = 4;

// Up to seven significant digits and never an exponent. Only the negative numbers, which are
// written whole, reach eight digits; they are integers, so no digits are lost printing them.
std::string Format(float v) {
  char text[64];
  const char* format = std::fabs(v) < 1e7f ? "%.7g" : "%.0f";
  // The C library writes the current locale's decimal separator.
  std::snprintf(text, sizeof text, format, static_cast<double>(v));
  return text;
}

}  // namespace

// Single precision on purpose: 0.1 is inexact in it, which is why 8.4 K is written "8.40 K".
std::string KRU_GUI::ToStr(int num) {
  float v = static_cast<float>(num);
  int scale = 0;
  if (num >= 1000) {
    float a = static_cast<float>(num);
    do {
      a /= 1000.0f;
      ++scale;
    } while (a >= 1000.0f);
    if (a < 100.0f) {
      v = static_cast<float>(static_cast<int>(std::floor(a * 10.0f))) * 0.1f;
    } else {
      v = std::floor(a);
    }
  }
  std::string text = Format(v);
  if (text.size() > kMaxDigits) text.resize(kMaxDigits);
  return text + " " + kScaleSuffixes[scale];
}
