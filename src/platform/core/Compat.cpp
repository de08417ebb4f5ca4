#include "platform/core/Compat.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace platform::core {

namespace {

template <class Real>
std::to_chars_result Write(char* first, char* last, Real value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value);
#else
  return portable::ToChars(first, last, value);
#endif
}

template <class Real>
std::from_chars_result Read(const char* first, const char* last, Real& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  return portable::FromChars(first, last, value);
#endif
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
  return Write(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return Write(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Read(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return Read(first, last, value);
}

namespace portable {
namespace {

template <class Real>
Real Parse(const char* text) {
  if constexpr (std::is_same_v<Real, float>) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

// A decimal digits * 10^exponent with no trailing zeros in digits.
struct Decimal {
  std::uint64_t digits = 0;
  int exponent = 0;
};

template <class Real>
bool ReadsBack(Decimal decimal, Real value) {
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(decimal.digits),
                decimal.exponent);
  return Parse<Real>(text) == value;
}

Decimal Trimmed(Decimal decimal) {
  while (decimal.digits != 0 && decimal.digits % 10 == 0) decimal.digits /= 10, ++decimal.exponent;
  return decimal;
}

// `value` rounded to `length` significant digits by printf; `below` tells whether it came out
// under the value.
template <class Real>
Decimal Nearest(Real value, int length, bool& below) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*e", length - 1, static_cast<double>(value));
  Decimal nearest;
  const char* at = text;
  for (; *at != 'e'; ++at) {
    if (*at != '.') nearest.digits = nearest.digits * 10 + std::uint64_t(*at - '0');
  }
  nearest.exponent = std::atoi(at + 1) - (length - 1);
  below = Parse<Real>(text) < value;
  return nearest;
}

// The decimal of `length` digits that reads back as `value`, if there is one: printf's nearest,
// or else its neighbour towards the value (at a power of two the interval that reads back is
// lopsided, so the nearest may miss it on the narrow side while the neighbour is inside).
template <class Real>
bool Fits(Real value, int length, Decimal& found) {
  bool below = false;
  found = Nearest(value, length, below);
  if (ReadsBack(found, value)) return true;
  found.digits = below ? found.digits + 1 : found.digits - 1;
  return ReadsBack(found, value);
}

// The shortest decimal that reads back as `value` (finite, > 0). A length that fits makes every
// longer one fit, so the length is found by halving.
template <class Real>
Decimal Shortest(Real value) {
  int low = 1, high = std::numeric_limits<Real>::max_digits10;
  Decimal found;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (Fits(value, middle, found)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  Fits(value, low, found);
  return Trimmed(found);
}

std::string Fixed(const std::string& digits, int exponent) {
  const int count = int(digits.size());
  if (exponent >= 0) return digits + std::string(std::size_t(exponent), '0');
  if (-exponent < count) {
    return digits.substr(0, std::size_t(count + exponent)) + '.' +
           digits.substr(std::size_t(count + exponent));
  }
  return "0." + std::string(std::size_t(-exponent - count), '0') + digits;
}

std::string Scientific(const std::string& digits, int exponent) {
  const int power = exponent + int(digits.size()) - 1;
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += '.' + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", power < 0 ? '-' : '+', std::abs(power));
  return text + tail;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (last - first < std::ptrdiff_t(text.size())) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

template <class Real>
std::to_chars_result Shortest(char* first, char* last, Real value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  if (value == 0) return Put(first, last, sign + "0");
  const Decimal decimal = Shortest(std::fabs(value));
  const std::string digits = std::to_string(decimal.digits);
  const std::string fixed = Fixed(digits, decimal.exponent);
  const std::string scientific = Scientific(digits, decimal.exponent);
  if (fixed.size() > scientific.size()) return Put(first, last, sign + scientific);
  // A whole number in fixed form is printed exactly, as printf("%.0f") does, not padded with
  // zeros after its shortest digits.
  if (decimal.exponent > 0) {
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
    return Put(first, last, sign + whole);
  }
  return Put(first, last, sign + fixed);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* first, const char* last, const char* word) {
  for (; *word != '\0'; ++word, ++first) {
    if (first == last || (*first | 0x20) != *word) return false;
  }
  return true;
}

// The part of [first, last) that from_chars's general format takes: [-] digits [. digits]
// [e [+-] digits], or inf, infinity, nan, nan(chars). Returns its end, or first when none.
const char* Pattern(const char* first, const char* last) {
  const char* at = first;
  if (at != last && *at == '-') ++at;
  if (StartsWithNoCase(at, last, "infinity")) return at + 8;
  if (StartsWithNoCase(at, last, "inf")) return at + 3;
  if (StartsWithNoCase(at, last, "nan")) {
    at += 3;
    const char* close = at;
    if (close != last && *close == '(') {
      ++close;
      while (close != last && (IsDigit(*close) ||
                               std::isalpha(static_cast<unsigned char>(*close)) || *close == '_')) {
        ++close;
      }
      if (close != last && *close == ')') return close + 1;
    }
    return at;
  }
  bool digits = false;
  while (at != last && IsDigit(*at)) ++at, digits = true;
  if (at != last && *at == '.') {
    ++at;
    while (at != last && IsDigit(*at)) ++at, digits = true;
  }
  if (!digits) return first;
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* power = at + 1;
    if (power != last && (*power == '+' || *power == '-')) ++power;
    if (power != last && IsDigit(*power)) {
      while (power != last && IsDigit(*power)) ++power;
      at = power;
    }
  }
  return at;
}

template <class Real>
std::from_chars_result ReadPattern(const char* first, const char* last, Real& value) {
  const char* end = Pattern(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  const Real result = Parse<Real>(text.c_str());
  if (errno == ERANGE && (std::isinf(result) || result == 0)) {
    return {end, std::errc::result_out_of_range};
  }
  value = result;
  return {end, std::errc{}};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
  return Shortest(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
  return Shortest(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return ReadPattern(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return ReadPattern(first, last, value);
}

}  // namespace portable
}  // namespace platform::core
