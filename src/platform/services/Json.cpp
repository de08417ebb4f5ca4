#include "platform/services/Json.h"

#include <algorithm>
#include <utility>

#include "platform/core/Compat.h"

namespace platform::sdk {
namespace {

using Json = nlohmann::json;

// The library's DOM builder, keeping where a parse stopped: its exceptions carry the byte offset
// for syntax errors but not for numbers too large for a double.
class PositionedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  PositionedDomParser(Json& root, NumberSpellings* spellings)
      : json_sax_dom_parser(root, false), spellings_(spellings) {}

  bool number_float(double value, const std::string& text) {
    if (spellings_ && ShortestText(value) != text) spellings_->emplace_back(value, text);
    return json_sax_dom_parser::number_float(value, text);
  }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& error) {
    position_ = position;
    message_ = error.what();
    return false;
  }

  std::size_t position() const { return position_; }

  // Without the library's id and its own "at line, column" prefix.
  std::string Reason() const {
    std::string_view text = message_;
    if (const auto id_end = text.find("] "); id_end != text.npos) text.remove_prefix(id_end + 2);
    if (text.starts_with("parse error")) {
      if (const auto colon = text.find(": "); colon != text.npos) text.remove_prefix(colon + 2);
    }
    return std::string(text);
  }

 private:
  static std::string ShortestText(double value) {
    char text[32];
    const auto written = platform::core::ToChars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
  }

  NumberSpellings* spellings_;
  std::size_t position_ = 0;
  std::string message_;
};

// `position` counts the bytes read, the offending one included.
std::string LineAndColumn(std::string_view text, std::size_t position) {
  const std::size_t offset = std::min(position == 0 ? 0 : position - 1, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n') == before.npos ? 0 : before.rfind('\n') + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

}  // namespace

core::Result<nlohmann::json> ParseJson(std::string_view text, NumberSpellings* spellings) {
  Json root;
  PositionedDomParser parser(root, spellings);
  if (!Json::sax_parse(text, &parser)) {
    return core::Error{parser.Reason(), LineAndColumn(text, parser.position())};
  }
  return root;
}

}  // namespace platform::sdk
