#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace test_support {

/// What a recording backend was asked to do, one line a call: "effect hit", "music music",
/// "stop", "load tap".
struct AudioJournal {
  std::vector<std::string> calls;
  std::set<std::string> broken;  // names whose load fails

  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

/// A backend that plays nothing and writes every call to a journal the test keeps.
class RecordingAudio : public platform::audio::AudioBackend {
 public:
  explicit RecordingAudio(AudioJournal& journal) : journal_(journal) {}

  platform::core::Status Load(const std::string& name, const std::filesystem::path& file) override {
    if (journal_.broken.contains(name)) {
      return platform::core::Error{"expected a RIFF WAVE header", file.string()};
    }
    journal_.calls.push_back("load " + name);
    return {};
  }
  void PlayEffect(const std::string& name) override { journal_.calls.push_back("effect " + name); }
  void PlayMusic(const std::string& name) override { journal_.calls.push_back("music " + name); }
  void StopMusic() override { journal_.calls.push_back("stop"); }

 private:
  AudioJournal& journal_;
};

}  // namespace test_support
