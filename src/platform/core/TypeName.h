#pragma once

#include <string_view>

namespace platform::core {

/// The name of T as the compiler spells it ("KRU_Unit", "platform::core::Transform"), for
/// messages. Needs no run-time type information.
template <class T>
constexpr std::string_view TypeName() {
  // g++: "... TypeName() [with T = X; std::string_view = ...]", clang: "... TypeName() [T = X]".
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr std::string_view marker = "T = ";
  constexpr std::size_t start = signature.find(marker) + marker.size();
  constexpr std::size_t semicolon = signature.find(';', start);
  constexpr std::size_t end =
      semicolon != std::string_view::npos ? semicolon : signature.rfind(']');
  return signature.substr(start, end - start);
}

}  // namespace platform::core
