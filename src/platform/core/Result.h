#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/core/Assert.h"

namespace platform::core {

/// Why something read from outside (a file, an option, a script line, a store) was refused, and
/// where: `place` is whatever locates it for the reader ("levels.json: /levels/3/width",
/// "script line 4", "--frames"), empty when there is nothing to point at.
struct Error {
  std::string message;
  std::string place = {};  // so `Error{"message"}` needs no place
  int code = 0;            // the library's own code, where a caller tells failures apart by it

  /// "place: message", or the message alone.
  std::string Text() const { return place.empty() ? message : place + ": " + message; }
  /// The same error, located inside `outer` ("script line 4" + "drag" → "script line 4: drag").
  Error Within(const std::string& outer) const {
    return {message, place.empty() ? outer : outer + ": " + place, code};
  }
};

/// A value, or the error that stopped it. The one way input is refused at a seam: exceptions
/// stay inside the libraries that throw them and are caught where they are called.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    MB_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  const T& value() const& {
    MB_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(state_);
  }
  T&& value() && {
    MB_ASSERT(ok(), "value() of a failed Result");
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const {
    MB_ASSERT(!ok(), "error() of a Result that holds a value");
    return std::get<1>(state_);
  }

 private:
  std::variant<T, Error> state_;
};

/// Success with nothing to hand back, or the error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const {
    MB_ASSERT(!ok_, "error() of a Result that succeeded");
    return error_;
  }

 private:
  Error error_;
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace platform::core
