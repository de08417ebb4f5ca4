#pragma once

#include "platform/core/Event.h"

namespace test_support {

/// Counts the fires of an event while it lives.
class EventCounter {
 public:
  explicit EventCounter(platform::core::Event<>& event) : event_(event) {
    event_.Add(this, &EventCounter::On);
  }
  ~EventCounter() { event_.Remove(this, &EventCounter::On); }
  EventCounter(const EventCounter&) = delete;
  EventCounter& operator=(const EventCounter&) = delete;

  int count() const { return count_; }

 private:
  void On() { ++count_; }

  platform::core::Event<>& event_;
  int count_ = 0;
};

}  // namespace test_support
