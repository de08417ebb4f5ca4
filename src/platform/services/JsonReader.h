#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/services/Json.h"

namespace platform::sdk {

/// The bounds a designer could mean for a number, both included.
struct Range {
  double min, max;
};

/// "1 to 16", "0.01 to 100": whole numbers in full, others in the shortest text that reads back.
std::string RangeText(Range range);

/// The first problem found in one data file, and the keys its reader asked for in each object.
/// Once there is a problem, every JsonNode of the file reads as absent: its accessors return a
/// default and record nothing, so the reading code runs on to its end without touching the
/// document again and the file reports that first problem alone.
class JsonProblems {
 public:
  /// `file` names the file in every error ("<file>: <where>: <what>").
  explicit JsonProblems(std::string file) : file_(std::move(file)) {}

  /// Filled by the parse with the numbers a double does not keep as written.
  NumberSpellings& spellings() { return spellings_; }

  /// `value` as the file writes it, when one text alone gives it; else as RangeText prints it.
  std::string Written(double value) const;

  bool any() const { return first_.has_value(); }

  /// Keeps the problem if it is the first; `where` is a JSON pointer or a line and column.
  void Add(std::string_view where, std::string_view what);

  core::Status status() const;

  /// Records that the reader read `object` as an object: its keys are checked after the read.
  void Opened(const nlohmann::json* object) { keys_[object]; }
  /// Records that the reader looked for `key` in `object` (found there or not).
  void Asked(const nlohmann::json* object, std::string_view key);
  /// Records that `object` maps names of the file's own choosing: every key of it is known.
  void TookEveryKey(const nlohmann::json* object);
  /// Adds a problem for the first key, in document order, of an object the reader read that it
  /// never asked for: a misspelt key would otherwise keep its default without a word. The
  /// message names the nearest key it did ask for there, when one is close.
  void RefuseUnknownKeys(const nlohmann::json& root);

 private:
  struct Keys {
    bool every = false;
    std::set<std::string, std::less<>> asked;
  };

  void CheckKeys(const nlohmann::json& value, const std::string& pointer);

  std::string file_;
  std::optional<core::Error> first_;
  NumberSpellings spellings_;
  std::map<const nlohmann::json*, Keys> keys_;
};

/// A value in one data file, with its JSON pointer for messages. Accessors check the type and
/// report a mismatch with the pointer instead of letting the JSON library throw.
class JsonNode {
 public:
  /// `value` is null for a value that is not there; `problems` must outlive the node.
  JsonNode(JsonProblems& problems, const nlohmann::json* value, std::string pointer)
      : problems_(&problems), value_(value), pointer_(std::move(pointer)) {}

  /// Records `what` at this node's place, if the file has no problem yet.
  void Fail(std::string_view what) const;

  /// Whether this object has `key`; the key counts as known either way.
  bool Has(std::string_view key) const;

  /// The member `key`; a missing one is a problem ("required field is missing").
  JsonNode operator[](std::string_view key) const;
  /// The entry `index` of an array; call only below Size().
  JsonNode operator[](std::size_t index) const;

  /// Entries of an array; 0 for anything else (a problem unless absent).
  std::size_t Size() const;

  /// Each member of an object whose keys are names of the file's own choosing.
  void ForEachMember(const std::function<void(const std::string&, const JsonNode&)>& visit) const;

  bool IsNull() const;
  bool Bool() const;
  const std::string& String() const;
  /// A whole number from 0 up to the 64-bit limit.
  std::uint64_t WholeNumber() const;
  int Int(Range range) const;
  /// Checked as a double, before narrowing: every range lies well inside the float range.
  double Double(Range range) const;
  float Float(Range range) const { return static_cast<float>(Double(range)); }

  int Int(std::string_view key, Range range) const { return (*this)[key].Int(range); }
  float Float(std::string_view key, Range range) const { return (*this)[key].Float(range); }

  /// The entries of an array, or the members of an object, with `what` naming them; 0 when
  /// their count is out of `range`.
  std::size_t Count(Range range, std::string_view what) const;
  std::size_t MemberCount(Range range, std::string_view what) const;

 private:
  // False once the file has a problem, and for a value that is not there.
  bool Readable() const { return value_ != nullptr && !problems_->any(); }
  std::optional<int> Int32() const;
  std::size_t CheckCount(std::size_t count, Range range, std::string_view what) const;
  // The value when it is readable and of the type `is` asks for; otherwise null, with a problem
  // for a value of another type.
  const nlohmann::json* Typed(bool (nlohmann::json::*is)() const noexcept,
                              std::string_view expected) const;
  const nlohmann::json* Object() const;
  const nlohmann::json* Array() const;

  JsonProblems* problems_;
  const nlohmann::json* value_;
  std::string pointer_;
};

/// Parses `text`, the whole of `file`, hands its root to `read`, then refuses the keys `read`
/// never asked for. Never throws; the first problem found is the error, one line: its place is
/// the file and where in it (a JSON pointer, or line and column for a syntax error), its message
/// what was expected there.
core::Status ReadJson(const std::string& file, std::string_view text,
                      const std::function<void(const JsonNode&)>& read);

}  // namespace platform::sdk
