/*
 * Edits JSON text by parsing it, changing the tree and printing it anew, so spacing follows
 * `indent` and object keys come out sorted, whatever their order in the input.
 */
#include "support/JsonEdits.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace test_support {

using Json = nlohmann::json;

std::string ReplacedJson(const std::string& text, const std::string& pointer,
                         const std::string& value, int indent) {
  // A mark no document holds goes in, then its quoted text is swapped for the value's.
  const std::string mark = "\x01replace-me\x01";
  Json doc = Json::parse(text);
  doc[Json::json_pointer(pointer)] = mark;
  std::string out = doc.dump(indent);
  const std::string quoted = Json(mark).dump();
  return out.replace(out.find(quoted), quoted.size(), value);
}

std::string RemovedJson(const std::string& text, const std::string& pointer, int indent) {
  Json doc = Json::parse(text);
  const Json::json_pointer at(pointer);
  Json& parent = doc.at(at.parent_pointer());
  if (parent.is_array()) {
    parent.erase(std::stoul(at.back()));
  } else {
    parent.erase(at.back());
  }
  return doc.dump(indent);
}

std::vector<std::string> JsonPointers(const std::string& text) {
  std::vector<std::string> pointers;
  const Json flat = Json::parse(text).flatten();
  for (const auto& [leaf, value] : flat.items()) {
    // Climbs from the leaf: /a/0/b yields itself, /a/0 and /a, and the search drops containers
    // already met under another leaf.
    for (Json::json_pointer at(leaf); !at.empty(); at = at.parent_pointer()) {
      if (std::find(pointers.begin(), pointers.end(), at.to_string()) == pointers.end()) {
        pointers.push_back(at.to_string());
      }
    }
  }
  return pointers;
}

}  // namespace test_support
