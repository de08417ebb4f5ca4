#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// One printed JSON line, decoded here so that the tests reading many of them do not each
// compile the JSON library. Values are read by JSON pointer ("/units/0/x", "" for the whole);
// one that is missing or of another type throws, naming the pointer and the line, which fails
// the test reading it.
class JsonLine {
 public:
  JsonLine();  // null
  explicit JsonLine(const std::string& text);
  static bool IsJson(const std::string& text);

  bool Has(std::string_view pointer) const;
  bool IsNull(std::string_view pointer = "") const;
  bool IsArray(std::string_view pointer = "") const;
  bool IsObject(std::string_view pointer = "") const;
  int Int(std::string_view pointer) const;
  float Float(std::string_view pointer) const;
  bool Bool(std::string_view pointer) const;
  std::string String(std::string_view pointer) const;
  // Elements of an array, members of an object.
  std::size_t Size(std::string_view pointer = "") const;
  // Compact, its keys in the printed order.
  std::string Dump(std::string_view pointer = "") const;

  // Whether every member of the object `fields` is in this object and equal; a null member
  // must be absent.
  bool Holds(const JsonLine& fields) const;

  JsonLine At(std::string_view pointer) const;
  std::vector<JsonLine> Elements(std::string_view pointer = "") const;
  // An object's keys in the printed order.
  std::vector<std::string> Keys(std::string_view pointer = "") const;

 private:
  struct Value;
  explicit JsonLine(std::shared_ptr<const Value> value);
  std::shared_ptr<const Value> value_;
};

}  // namespace test_support
