#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace platform::core {

/// One listener's place in one Event, held by whoever listens: it leaves the event when the
/// handle is reset, assigned over or destroyed (so as a member it leaves with its owner). Moving
/// hands the place on and leaves the source empty; a copy is empty, as a copied event has no
/// listeners (a copied component must not share its original's place). Made by
/// Event::Subscribe.
///
/// Precondition: the event outlives the handle, or the handle is reset before the event goes.
/// A listener that leaves during a fire is still called in that fire (the event's snapshot).
class Subscription {
 public:
  Subscription() = default;
  Subscription(const Subscription&) {}
  Subscription& operator=(const Subscription& other) {
    if (this != &other) Reset();
    return *this;
  }
  Subscription(Subscription&& other) noexcept { TakeFrom(other); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      TakeFrom(other);
    }
    return *this;
  }
  ~Subscription() { Reset(); }

  /// Leaves the event; nothing when already empty.
  void Reset() {
    if (!leave_) return;
    // Cleared first: a leave that ends up here again finds the handle empty.
    const auto leave = std::exchange(leave_, nullptr);
    leave(std::exchange(event_, nullptr), listener_);
  }
  bool active() const { return leave_ != nullptr; }

  /// For Event: a handle whose leaving calls `event->Remove(listener)`.
  template <class EventType, class Listener>
  static Subscription Make(EventType* event, const Listener& listener) {
    static_assert(std::is_trivially_copyable_v<Listener> && sizeof(Listener) <= kRoom &&
                  alignof(Listener) <= alignof(std::max_align_t));
    Subscription subscription;
    subscription.event_ = event;
    std::memcpy(subscription.listener_.data(), &listener, sizeof(Listener));
    subscription.leave_ = [](void* target, const Storage& bytes) {
      // The bytes were copied from a Listener, which may be copied so.
      static_cast<EventType*>(target)->Remove(*reinterpret_cast<const Listener*>(bytes.data()));
    };
    return subscription;
  }

 private:
  static constexpr std::size_t kRoom = 4 * sizeof(void*);
  using Storage = std::array<std::byte, kRoom>;
  using Leave = void (*)(void*, const Storage&);

  void TakeFrom(Subscription& other) {
    event_ = std::exchange(other.event_, nullptr);
    leave_ = std::exchange(other.leave_, nullptr);
    listener_ = other.listener_;
  }

  void* event_ = nullptr;
  Leave leave_ = nullptr;
  alignas(std::max_align_t) Storage listener_{};
};

}  // namespace platform::core
