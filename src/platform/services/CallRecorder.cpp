/*
 * Builds one ordered JSON entry per call, writes it to the file first and then moves it into a
 * bounded list in memory. A failed open or write turns the file off for good, while the list and
 * the count carry on.
 */
#include "platform/services/CallRecorder.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform::sdk {

CallRecorder::CallRecorder(const std::filesystem::path& file, std::size_t recent)
    : path_(file), keep_(recent) {
  if (path_.empty()) return;
  file_.open(path_, std::ios::out | std::ios::app);
  file_ok_ = file_.is_open();
  if (!file_ok_) {
    core::Log::Error("sdk log: cannot open " + path_.string() + "; recording in memory only");
  }
}

void CallRecorder::Record(const char* sdk, const char* kind, const std::string& name,
                          nlohmann::ordered_json fields) {
  nlohmann::ordered_json entry = {
      {"sdk", sdk}, {"kind", kind}, {"name", name}, {"frame", core::Time::frame_count()}};
  // A field named like one of the four fixed keys replaces that key's value.
  for (auto& [key, value] : fields.items()) entry[key] = std::move(value);
  if (file_ok_) {
    file_ << JsonText(entry) << '\n' << std::flush;
    if (!file_) {
      file_ok_ = false;
      core::Log::Error("sdk log: writing " + path_.string() + " failed; recording in memory only");
    }
  }
  ++recorded_count_;
  if (keep_ == 0) return;
  // Dropping the front entry before the push holds the size at keep_: with 64 kept, the 65th call
  // pushes out the first.
  if (recent_.size() >= keep_) recent_.erase(recent_.begin());
  recent_.push_back(std::move(entry));
}

}  // namespace platform::sdk
