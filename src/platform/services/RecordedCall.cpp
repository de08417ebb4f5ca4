/*
 * Holds one call as a name, a frame and a list of typed fields, in storage meant for reuse. Reset
 * begins a call, the chained setters append fields in order, and ToJson turns them into an object.
 */
#include "platform/services/RecordedCall.h"

#include "platform/core/Assert.h"

namespace platform::sdk {
namespace {

// Room for the names and ids a call carries, so a slot's first use in play does not allocate.
constexpr std::size_t kTextRoom = 48;

}  // namespace

RecordedCall::RecordedCall() {
  for (Field& field : fields_) field.text.reserve(kTextRoom);
}

RecordedCall& RecordedCall::Reset(const char* call, std::int64_t frame) {
  call_ = call;
  frame_ = frame;
  // Old fields keep their contents and text capacity; only those below count_ are read.
  count_ = 0;
  return *this;
}

// Sets the key and kind alone. The other value members may still hold data from an earlier call,
// so a reader must go by `kind`.
RecordedCall::Field& RecordedCall::Add(const char* key, Kind kind) {
  MB_ASSERT(count_ < kMaxFields, "a recorded call has room for kMaxFields fields");
  Field& field = fields_[count_++];
  field.key = key;
  field.kind = kind;
  return field;
}

RecordedCall& RecordedCall::Text(const char* key, std::string_view value) {
  // Assigning reuses the reserved buffer; text longer than its capacity allocates.
  Add(key, Kind::kText).text.assign(value);
  return *this;
}

RecordedCall& RecordedCall::Integer(const char* key, std::int64_t value) {
  Add(key, Kind::kInteger).integer = value;
  return *this;
}

RecordedCall& RecordedCall::Number(const char* key, double value) {
  Add(key, Kind::kNumber).number = value;
  return *this;
}

RecordedCall& RecordedCall::Flag(const char* key, bool value) {
  Add(key, Kind::kFlag).flag = value;
  return *this;
}

// Keys should be unique and differ from "call" and "frame", since a later field overwrites an
// earlier one of the same name.
nlohmann::json RecordedCall::ToJson() const {
  nlohmann::json entry = {{"call", call_}, {"frame", frame_}};
  for (std::size_t i = 0; i < count_; ++i) {
    const Field& field = fields_[i];
    switch (field.kind) {
      case Kind::kText:
        entry[field.key] = field.text;
        break;
      case Kind::kInteger:
        entry[field.key] = field.integer;
        break;
      case Kind::kNumber:
        entry[field.key] = field.number;
        break;
      case Kind::kFlag:
        entry[field.key] = field.flag;
        break;
    }
  }
  return entry;
}

}  // namespace platform::sdk
