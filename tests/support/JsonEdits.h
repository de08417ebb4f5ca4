#pragma once

#include <string>
#include <vector>

namespace test_support {

// Edits of a JSON document's text for the loader tests, compiled once here. `indent` is the
// JSON library's: -1 for one line.

// The document with the value at `pointer` set to `value`, raw JSON text written as given (a
// number keeps its spelling, a broken value stays broken).
std::string ReplacedJson(const std::string& text, const std::string& pointer,
                         const std::string& value, int indent);
// The document without the value at `pointer`, an array element or an object member.
std::string RemovedJson(const std::string& text, const std::string& pointer, int indent);
// The pointer of every value below the root, leaves and the containers above them.
std::vector<std::string> JsonPointers(const std::string& text);

}  // namespace test_support
