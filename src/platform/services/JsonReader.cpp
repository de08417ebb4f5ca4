/*
 * Reads a parsed JSON document through nodes that check type and range, and reduces whatever goes
 * wrong to one error. ReadJson parses the text, hands the root node to the reader, then walks the
 * document again for keys nobody asked for. The nodes share one JsonProblems: its first problem
 * makes later reads return defaults, and it notes the keys asked for under each object's address.
 * The document must therefore not be moved or changed until the key check is done.
 */
#include "platform/services/JsonReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "platform/core/Compat.h"

namespace platform::sdk {

namespace {

using Json = nlohmann::json;

// Names and keys come from the files; keep the message on one line whatever they hold.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for control
    // characters and index kHex out of bounds.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// Whole numbers in full ("100000", not "1e+05"); others in the shortest text that reads back
// as the same double ("0.01").
std::string Number(double value) {
  // The size test comes first because casting a double beyond the 64-bit range is undefined; NaN
  // and infinity fail it too.
  if (std::abs(value) < 1e15 && value == std::trunc(value)) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char text[32];
  const auto result = core::ToChars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// NaN fails both comparisons, so it counts as out of range.
bool InRange(double value, Range range) { return value >= range.min && value <= range.max; }

// RFC 6901: '~' and '/' inside a key are escaped.
std::string PointerKey(std::string_view key) {
  std::string out;
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

// Member("/a", "x/y") gives "/a/x~1y", so the key's own slash does not read as another level.
std::string Member(const std::string& pointer, std::string_view key) {
  return pointer + "/" + PointerKey(key);
}

// Edits (insert, delete, replace, swap two neighbours) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of `a` and the first j of `b`; row and
  // column 0 are pure inserts and deletes.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  std::iota(d[0].begin(), d[0].end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      // A swap costs one edit instead of two: for "ab" and "ba" the step above gives 2, and
      // d[0][0] + 1 lowers it to 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The known key a slip of the keyboard could have turned into `key`: one edit in a short key,
// two in a longer one; none when nothing is that close.
const std::string* Nearest(std::string_view key, const std::set<std::string, std::less<>>& known) {
  // Keys of up to 5 bytes allow one edit, from 6 bytes two. `best` starts one above that limit, so
  // the strict comparison below rejects anything farther away, and on a tie the first name in set
  // order stays.
  const std::size_t most = std::max<std::size_t>(1, std::min<std::size_t>(2, key.size() / 3));
  const std::string* nearest = nullptr;
  std::size_t best = most + 1;
  for (const std::string& name : known) {
    const std::size_t distance = EditDistance(key, name);
    if (distance < best) {
      best = distance;
      nearest = &name;
    }
  }
  return nearest;
}

}  // namespace

std::string RangeText(Range range) { return Number(range.min) + " to " + Number(range.max); }

// --- JsonProblems -------------------------------------------------------------------------------

std::string JsonProblems::Written(double value) const {
  const std::string* found = nullptr;
  for (const auto& [number, text] : spellings_) {
    if (number != value) continue;
    // Two spellings of the same double, such as "1.50" and "1.500", leave no way to tell which one
    // was read, so the plain form is used.
    if (found && *found != text) return Number(value);
    found = &text;
  }
  return found ? *found : Number(value);
}

// "<file>: <where>: <what>", or "<file>: <what>" when there is no place inside the file.
void JsonProblems::Add(std::string_view where, std::string_view what) {
  if (first_) return;
  const std::string place = where.empty() ? file_ : file_ + ": " + std::string(where);
  first_ = core::Error{OneLine(what), OneLine(place)};
}

core::Status JsonProblems::status() const {
  if (first_) return *first_;
  return {};
}

void JsonProblems::Asked(const Json* object, std::string_view key) {
  keys_[object].asked.emplace(key);
}

void JsonProblems::TookEveryKey(const Json* object) { keys_[object].every = true; }

void JsonProblems::RefuseUnknownKeys(const Json& root) {
  // After a problem the nodes stop noting keys, so the asked sets are incomplete and good keys
  // would look unknown.
  if (!any()) CheckKeys(root, "");
}

void JsonProblems::CheckKeys(const Json& value, const std::string& pointer) {
  if (value.is_array()) {
    // Arrays are walked whether or not the reader opened them, since objects it did open may lie
    // inside.
    for (std::size_t i = 0; i < value.size() && !any(); ++i) {
      CheckKeys(value[i], pointer + "/" + std::to_string(i));
    }
    return;
  }
  const auto read = keys_.find(&value);
  // The walk ends here, so nothing nested in an unread object is checked either.
  if (!value.is_object() || read == keys_.end()) return;  // never read as an object
  const Keys& keys = read->second;
  for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
    if (any()) return;
    if (keys.every || keys.asked.contains(key)) {
      CheckKeys(member, Member(pointer, key));
    } else if (const std::string* nearest = Nearest(key, keys.asked)) {
      Add(Member(pointer, key), "unknown key; did you mean `" + *nearest + "`?");
    } else {
      Add(Member(pointer, key), "unknown key");
    }
  }
}

// --- JsonNode -----------------------------------------------------------------------------------

void JsonNode::Fail(std::string_view what) const {
  // The root's pointer is the empty string, which Add would take to mean no place at all.
  problems_->Add(pointer_.empty() ? "(root)" : pointer_, what);
}

bool JsonNode::Has(std::string_view key) const {
  const Json* object = Object();
  if (object == nullptr) return false;
  // Noted before the lookup, so an absent optional key can still be suggested: after Has("speed"),
  // a file holding "sped" is told about `speed`.
  problems_->Asked(object, key);
  return object->contains(key);
}

JsonNode JsonNode::operator[](std::string_view key) const {
  const std::string pointer = Member(pointer_, key);
  const Json* object = Object();
  // Either the problem is already recorded or this node is itself absent. A null node lets chained
  // lookups run on without a check at each step.
  if (object == nullptr) return JsonNode(*problems_, nullptr, pointer);
  problems_->Asked(object, key);
  const auto found = object->find(key);
  if (found == object->end()) {
    JsonNode missing(*problems_, nullptr, pointer);
    // Failing on the missing node rather than on this one puts the absent key itself into the
    // reported place.
    missing.Fail("required field is missing");
    return missing;
  }
  return JsonNode(*problems_, &*found, pointer);
}

JsonNode JsonNode::operator[](std::size_t index) const {
  const Json* array = Array();
  // at() throws when the index is past the end, and ReadJson turns that into an ordinary error.
  return JsonNode(*problems_, array ? &array->at(index) : nullptr,
                  pointer_ + "/" + std::to_string(index));
}

std::size_t JsonNode::Size() const {
  const Json* array = Array();
  return array ? array->size() : 0;
}

void JsonNode::ForEachMember(
    const std::function<void(const std::string&, const JsonNode&)>& visit) const {
  const Json* object = Object();
  if (object == nullptr) return;
  problems_->TookEveryKey(object);
  // A problem found in one member does not end the loop: the remaining visits still run, with
  // nodes that read as absent.
  for (const auto& [key, value] : object->get_ref<const Json::object_t&>()) {
    visit(key, JsonNode(*problems_, &value, Member(pointer_, key)));
  }
}

// Also false for an absent value and after any problem, so false does not mean that a value is
// there.
bool JsonNode::IsNull() const { return Readable() && value_->is_null(); }

bool JsonNode::Bool() const {
  const Json* value = Typed(&Json::is_boolean, "expected true or false");
  return value != nullptr && value->get<bool>();
}

const std::string& JsonNode::String() const {
  // Gives the failing case something to refer to after the return. Otherwise the reference points
  // into the document, so a caller that keeps the string past the read must copy it.
  static const std::string kNone;
  const Json* value = Typed(&Json::is_string, "expected a string");
  return value != nullptr ? value->get_ref<const std::string&>() : kNone;
}

std::uint64_t JsonNode::WholeNumber() const {
  if (!Readable()) return 0;
  // The parser stores integers without a minus sign as unsigned, so this one test refuses
  // negatives, fractions and "3.0" alike.
  if (!value_->is_number_unsigned()) {
    Fail("expected a whole number >= 0");
    return 0;
  }
  return value_->get<std::uint64_t>();
}

int JsonNode::Int(Range range) const {
  const std::optional<int> value = Int32();
  if (!value) return 0;
  if (!InRange(*value, range)) {
    Fail("expected an integer from " + RangeText(range) + ", got " + std::to_string(*value));
    // The default is 0 even when `range` excludes it; callers must check the final status before
    // using what they read.
    return 0;
  }
  return *value;
}

double JsonNode::Double(Range range) const {
  // Integers pass as well, so "2" is accepted where a fraction is possible.
  const Json* number = Typed(&Json::is_number, "expected a number");
  if (number == nullptr) return 0;
  const auto value = number->get<double>();
  if (!InRange(value, range)) {
    Fail("expected a number from " + RangeText(range) + ", got " + problems_->Written(value));
    return 0;
  }
  return value;
}

std::size_t JsonNode::Count(Range range, std::string_view what) const {
  const Json* array = Array();
  return array ? CheckCount(array->size(), range, what) : 0;
}

std::size_t JsonNode::MemberCount(Range range, std::string_view what) const {
  const Json* object = Object();
  return object ? CheckCount(object->size(), range, what) : 0;
}

std::optional<int> JsonNode::Int32() const {
  if (!Readable()) return std::nullopt;
  // is_number_integer is true for unsigned values too, so this test has to come first: read as
  // signed, 18446744073709551615 would wrap to -1 and be accepted.
  if (value_->is_number_unsigned()) {
    const auto value = value_->get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      return static_cast<int>(value);
    }
  } else if (value_->is_number_integer()) {
    const auto value = value_->get<std::int64_t>();
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
      return static_cast<int>(value);
    }
  } else {
    Fail("expected an integer");
    return std::nullopt;
  }
  // Integers of either sign outside the int range end up here, for example 2147483648.
  Fail("expected an integer that fits in 32 bits");
  return std::nullopt;
}

std::size_t JsonNode::CheckCount(std::size_t count, Range range, std::string_view what) const {
  if (!InRange(static_cast<double>(count), range)) {
    Fail("expected " + RangeText(range) + ' ' + std::string(what) + ", got " +
         std::to_string(count));
    return 0;
  }
  return count;
}

const Json* JsonNode::Typed(bool (Json::*is)() const noexcept, std::string_view expected) const {
  // Must precede the type test, which dereferences value_.
  if (!Readable()) return nullptr;
  if (!(value_->*is)()) {
    Fail(expected);
    return nullptr;
  }
  return value_;
}

const Json* JsonNode::Object() const {
  const Json* object = Typed(&Json::is_object, "expected an object");
  // Opening alone puts the object under the key check: if a reader only counts the members, each
  // of its keys is later refused as unknown.
  if (object != nullptr) problems_->Opened(object);
  return object;
}

const Json* JsonNode::Array() const { return Typed(&Json::is_array, "expected an array"); }

// --- ReadJson -----------------------------------------------------------------------------------

core::Status ReadJson(const std::string& file, std::string_view text,
                      const std::function<void(const JsonNode&)>& read) {
  JsonProblems problems(file);
  try {
    core::Result<Json> root = ParseJson(text, &problems.spellings());
    if (!root) {
      problems.Add(root.error().place, root.error().message);
      return problems.status();
    }
    // The nodes hold pointers into `root`, so neither they nor references from String() may
    // outlive this function.
    read(JsonNode(problems, &root.value(), ""));
    problems.RefuseUnknownKeys(root.value());
  } catch (const Json::exception& error) {
    // JsonNode checks types before every access, so this is a gap in those checks; still one
    // line.
    problems.Add("", error.what());
  }
  return problems.status();
}

}  // namespace platform::sdk
