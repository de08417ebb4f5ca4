/*
 * Reads values out of one parsed JSON line. Each JsonLine shares an immutable parsed value, so
 * copies are cheap and nothing here changes it. The typed readers go through Find, which throws on
 * a missing place, then through Typed, which throws on the wrong type, while Has and Holds answer
 * with a bool. At and Elements wrap copies of a part of the tree, so pointers into what they
 * return start from that part.
 */
#include "support/JsonLine.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace test_support {

// Defined here and not in the header, which keeps the JSON library out of the files that include
// it. The ordered type keeps object keys in input order for Dump and Keys.
struct JsonLine::Value {
  nlohmann::ordered_json json;
};

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const Json& whole, std::string_view pointer, const char* expected) {
  throw std::runtime_error("expected " + std::string(expected) + " at '" + std::string(pointer) +
                           "' in " + whole.dump());
}

const Json& Find(const Json& whole, std::string_view pointer) {
  const Json::json_pointer at{std::string(pointer)};
  if (!whole.contains(at)) Fail(whole, pointer, "a value");
  return whole.at(at);
}

// Callers work out `fits` with a Find of their own, so a missing value has already failed as "a
// value" before the type is judged.
const Json& Typed(const Json& whole, std::string_view pointer, bool fits, const char* expected) {
  if (!fits) Fail(whole, pointer, expected);
  return Find(whole, pointer);
}

}  // namespace

JsonLine::JsonLine() : value_(std::make_shared<Value>()) {}

JsonLine::JsonLine(const std::string& text)
    : value_(std::make_shared<Value>(Value{Json::parse(text)})) {}

JsonLine::JsonLine(std::shared_ptr<const Value> value) : value_(std::move(value)) {}

bool JsonLine::IsJson(const std::string& text) { return Json::accept(text); }

bool JsonLine::Has(std::string_view pointer) const {
  return value_->json.contains(Json::json_pointer{std::string(pointer)});
}

bool JsonLine::IsNull(std::string_view pointer) const {
  return Find(value_->json, pointer).is_null();
}

bool JsonLine::IsArray(std::string_view pointer) const {
  return Find(value_->json, pointer).is_array();
}

bool JsonLine::IsObject(std::string_view pointer) const {
  return Find(value_->json, pointer).is_object();
}

bool JsonLine::Holds(const JsonLine& fields) const {
  const Json& line = value_->json;
  for (const auto& [key, value] : fields.value_->json.items()) {
    const bool has = line.is_object() && line.contains(key);
    // A null field wants the key absent, another wants it present and equal: {"a":1,"b":null} is
    // held by {"a":1,"c":2} but not by {"a":1,"b":3}. `has` is tested first because a const object
    // must not be indexed by a missing key.
    if (value.is_null() ? has : !has || line[key] != value) return false;
  }
  return true;
}

int JsonLine::Int(std::string_view pointer) const {
  const Json& json = value_->json;
  // A number written 2.0 is a float to the library and fails here, though Float takes 2 as well as
  // 2.0.
  return Typed(json, pointer, Find(json, pointer).is_number_integer(), "an integer").get<int>();
}

float JsonLine::Float(std::string_view pointer) const {
  const Json& json = value_->json;
  return Typed(json, pointer, Find(json, pointer).is_number(), "a number").get<float>();
}

bool JsonLine::Bool(std::string_view pointer) const {
  const Json& json = value_->json;
  return Typed(json, pointer, Find(json, pointer).is_boolean(), "true or false").get<bool>();
}

std::string JsonLine::String(std::string_view pointer) const {
  const Json& json = value_->json;
  return Typed(json, pointer, Find(json, pointer).is_string(), "a string").get<std::string>();
}

std::size_t JsonLine::Size(std::string_view pointer) const {
  const Json& json = value_->json;
  const Json& found = Find(json, pointer);
  return Typed(json, pointer, found.is_array() || found.is_object(), "an array or object").size();
}

std::string JsonLine::Dump(std::string_view pointer) const {
  return Find(value_->json, pointer).dump();
}

JsonLine JsonLine::At(std::string_view pointer) const {
  return JsonLine(std::make_shared<Value>(Value{Find(value_->json, pointer)}));
}

std::vector<JsonLine> JsonLine::Elements(std::string_view pointer) const {
  const Json& json = value_->json;
  const Json& found = Find(json, pointer);
  std::vector<JsonLine> out;
  for (const Json& element : Typed(json, pointer, found.is_array(), "an array"))
    out.push_back(JsonLine(std::make_shared<Value>(Value{element})));
  return out;
}

std::vector<std::string> JsonLine::Keys(std::string_view pointer) const {
  const Json& json = value_->json;
  const Json& found = Find(json, pointer);
  std::vector<std::string> out;
  for (const auto& [key, value] : Typed(json, pointer, found.is_object(), "an object").items())
    out.push_back(key);
  return out;
}

}  // namespace test_support
