#include <gtest/gtest.h>

#include <string>

#include "platform/services/JsonReader.h"

namespace {

using platform::sdk::JsonNode;
using platform::sdk::ReadJson;

// A reader of a small file of its own: optional keys at the root, entries of a list, and a map
// whose keys the file names.
void ReadSample(const JsonNode& doc) {
  if (doc.Has("show_banner")) doc["show_banner"].Bool();
  if (doc.Has("fill_rate")) doc["fill_rate"].Double({0, 1});
  if (doc.Has("list")) {
    const JsonNode list = doc["list"];
    for (std::size_t i = 0; i < list.Size(); ++i) {
      if (list[i].Has("width")) list[i].Int("width", {1, 16});
    }
  }
  if (doc.Has("named")) {
    doc["named"].ForEachMember([](const std::string&, const JsonNode& entry) {
      if (entry.Has("color")) entry["color"].String();
    });
  }
}

std::string Read(const std::string& text) {
  const auto read = ReadJson("sample.json", text, ReadSample);
  return read ? "" : read.error().Text();
}

// A typo never keeps a default in silence: every object read refuses a key its reader did not
// ask for, at its pointer, with the nearest known key when one is close.
TEST(JsonReader, RefusesAKeyTheReaderNeverAskedFor) {
  struct Case {
    const char* text;
    std::string error;  // after "sample.json: "; empty when the file reads
  };
  const Case cases[] = {
      {R"({"show_baner": false})", "/show_baner: unknown key; did you mean `show_banner`?"},
      {R"({"fil_rate": 1})", "/fil_rate: unknown key; did you mean `fill_rate`?"},
      {R"({"Show_Banner": true})", "/Show_Banner: unknown key; did you mean `show_banner`?"},
      {R"({"volume": 1})", "/volume: unknown key"},
      {R"({"list": [{"width": 2}, {"widht": 3}]})",
       "/list/1/widht: unknown key; did you mean `width`?"},
      {R"({"list": [{"width": 2}], "a/b~": 1})", "/a~1b~0: unknown key"},
      // Names in a map are the file's own; what their entries hold is still checked.
      {R"({"named": {"any name": {"color": "red"}, "other": {}}})", ""},
      {R"({"named": {"any name": {"colour": "red"}}})",
       "/named/any name/colour: unknown key; did you mean `color`?"},
      // The first problem is the one reported, whatever follows it.
      {R"({"show_banner": 1, "zzz": 2})", "/show_banner: expected true or false"},
      {R"({"list": [{"width": 20, "zzz": 1}]})",
       "/list/0/width: expected an integer from 1 to 16, got 20"},
      {R"({"named": 3, "zzz": 1})", "/named: expected an object"},
      {R"({"zzz": 1)", "line 1, column 10: syntax error"},
  };
  for (const Case& c : cases) {
    const std::string error = Read(c.text);
    if (std::string(c.error).empty()) {
      EXPECT_EQ(error, "") << c.text;
    } else {
      EXPECT_EQ(error.substr(0, error.find(" while parsing")), "sample.json: " + c.error) << c.text;
    }
  }
}

}  // namespace
