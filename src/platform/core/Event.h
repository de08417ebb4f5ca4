#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Compat.h"
#include "platform/core/Subscription.h"

#if defined(__SANITIZE_THREAD__)
#define PLATFORM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLATFORM_TSAN 1
#endif
#endif
#ifdef PLATFORM_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace platform::core {

namespace detail {

// A replaced list is rewritten once use_count() says nothing else holds it. That count is read
// relaxed, so an acquire fence orders the rewrite after the last holder's release of its
// reference. The thread sanitizer does not model fences: holders and the taker tell it directly.
inline void DoneReading([[maybe_unused]] const void* list) {
#ifdef PLATFORM_TSAN
  __tsan_release(const_cast<void*>(list));
#endif
}
inline void TakeOver([[maybe_unused]] const void* list) {
  std::atomic_thread_fence(std::memory_order_acquire);
#ifdef PLATFORM_TSAN
  __tsan_acquire(const_cast<void*>(list));
#endif
}

}  // namespace detail

/// A comparable callable: an object and one of its member functions, or a free function.
/// Two delegates are equal when they name the same object and the same function, so Remove
/// finds what Add put in.
template <class... Args>
class Delegate {
 public:
  template <class T>
  Delegate(T* target, void (T::*method)(Args...)) : target_(target), invoke_(&CallMember<T>) {
    static_assert(sizeof(method) <= sizeof(Storage));
    std::memcpy(storage_.data(), &method, sizeof(method));
  }
  template <class T>
  Delegate(const T* target, void (T::*method)(Args...) const)
      : target_(const_cast<T*>(target)), invoke_(&CallConstMember<T>) {
    static_assert(sizeof(method) <= sizeof(Storage));
    std::memcpy(storage_.data(), &method, sizeof(method));
  }
  explicit Delegate(void (*function)(Args...)) : invoke_(&CallFunction) {
    std::memcpy(storage_.data(), &function, sizeof(function));
  }

  void operator()(Args... args) const { invoke_(target_, storage_, args...); }
  bool operator==(const Delegate& other) const {
    return target_ == other.target_ && invoke_ == other.invoke_ && storage_ == other.storage_;
  }

 private:
  using Storage = std::array<std::byte, 2 * sizeof(void*)>;
  using Invoker = void (*)(void*, const Storage&, Args...);

  template <class T>
  static void CallMember(void* target, const Storage& storage, Args... args) {
    void (T::*method)(Args...);
    std::memcpy(&method, storage.data(), sizeof(method));
    (static_cast<T*>(target)->*method)(args...);
  }
  template <class T>
  static void CallConstMember(void* target, const Storage& storage, Args... args) {
    void (T::*method)(Args...) const;
    std::memcpy(&method, storage.data(), sizeof(method));
    (static_cast<const T*>(target)->*method)(args...);
  }
  static void CallFunction(void*, const Storage& storage, Args... args) {
    void (*function)(Args...);
    std::memcpy(&function, storage.data(), sizeof(function));
    function(args...);
  }

  void* target_ = nullptr;
  Storage storage_{};
  Invoker invoke_;
};

/// A multicast notification. Add and Remove build a new listener list from the current one and
/// install it by compare-and-swap, retried until it succeeds, so changes from anywhere never
/// tear the list. Fire calls the listeners of a snapshot synchronously in subscription order:
/// a listener removed during a fire is still called in that fire, one added is not. Without
/// listeners Fire does nothing. Copying an event gives an event without listeners (a copied
/// component must not inherit its original's subscribers). A list replaced is kept and rebuilt
/// in place by a later change once no fire holds it, so steady subscribing and unsubscribing
/// allocate nothing.
template <class... Args>
class Event {
 public:
  using Listener = Delegate<Args...>;

  Event() = default;
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  void Add(const Listener& listener) {
    Update([&](List& list) { list.push_back(listener); });
  }
  template <class T, class Method>
  void Add(T* target, Method method) {
    Add(Listener(target, method));
  }

  /// Removes the most recently added occurrence of `listener`; nothing if it is absent.
  void Remove(const Listener& listener) {
    if (RemoveLast(listener)) return;
    Update([&](List& list) {
      auto it = std::find(list.rbegin(), list.rend(), listener);
      if (it != list.rend()) list.erase(std::next(it).base());
    });
  }
  template <class T, class Method>
  void Remove(T* target, Method method) {
    Remove(Listener(target, method));
  }

  /// Adds the listener and returns the handle that removes it again when it goes.
  template <class T, class Method>
  [[nodiscard]] Subscription Subscribe(T* target, Method method) {
    const Listener listener(target, method);
    Add(listener);
    return Subscription::Make(this, listener);
  }

  void Fire(Args... args) const {
    const std::shared_ptr<const List> snapshot = listeners_.load(std::memory_order_acquire);
    if (!snapshot) return;
    for (const Listener& listener : *snapshot) listener(args...);
    detail::DoneReading(snapshot.get());
  }

  /// Makes room for `listeners` listeners in the lists later changes are built in, so an event
  /// made with its object and first subscribed to in play allocates nothing for them.
  void Reserve(std::size_t listeners) {
    for (AtomicSharedPtr<List>& slot : spares_) {
      std::shared_ptr<List> spare = slot.exchange(nullptr);
      if (!spare || spare.use_count() != 1) spare = std::make_shared<List>();
      detail::TakeOver(spare.get());
      spare->reserve(listeners);
      slot.store(std::move(spare));
    }
  }

  bool HasListeners() const { return has_listeners_.load(std::memory_order_acquire); }
  std::size_t ListenerCount() const {
    const auto snapshot = listeners_.load(std::memory_order_acquire);
    if (!snapshot) return 0;
    const std::size_t count = snapshot->size();
    detail::DoneReading(snapshot.get());
    return count;
  }

 private:
  using List = std::vector<Listener>;

  template <class Change>
  void Update(Change change) {
    std::shared_ptr<const List> current = listeners_.load(std::memory_order_acquire);
    std::shared_ptr<List> list = TakeSpare();
    std::shared_ptr<const List> next;
    do {
      if (current) {
        list->assign(current->begin(), current->end());
        detail::DoneReading(current.get());
      } else {
        list->clear();
      }
      change(*list);
      // An empty list is stored as none, so Fire's empty check is one load.
      next = list->empty() ? nullptr : list;
    } while (!listeners_.compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                               std::memory_order_acquire));
    // Every list is made here, never const: the one replaced may be rewritten once no snapshot
    // holds it any more.
    if (current) Retire(std::const_pointer_cast<List>(std::move(current)));
    if (!next) Retire(std::move(list));
    PublishFlag();
  }

  // Removing the only listener needs no new list: the event is left without one, and a
  // listener that subscribes and unsubscribes once in its life allocates nothing for it.
  bool RemoveLast(const Listener& listener) {
    std::shared_ptr<const List> current = listeners_.load(std::memory_order_acquire);
    while (current && current->size() == 1 && current->front() == listener) {
      detail::DoneReading(current.get());
      if (listeners_.compare_exchange_weak(current, nullptr, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
        Retire(std::const_pointer_cast<List>(std::move(current)));
        PublishFlag();
        return true;
      }
    }
    if (current) detail::DoneReading(current.get());
    return false;
  }

  // Republish until the flag matches a list still in place: the last updater leaves it right.
  void PublishFlag() {
    std::shared_ptr<const List> seen = listeners_.load();
    std::shared_ptr<const List> current;
    do {
      has_listeners_.store(seen != nullptr);
      current = std::exchange(seen, listeners_.load());
    } while (seen != current);
  }

  // A list to build the next one in: one replaced earlier, when nothing else holds it (a fire
  // in progress keeps its snapshot). Three are kept: a change that empties the event retires
  // both the list it replaced and the one it built, and listeners leaving in a fire need one
  // more while that fire holds its list. So subscribing and unsubscribing over and over reuse
  // the storage of the same lists.
  std::shared_ptr<List> TakeSpare() {
    for (AtomicSharedPtr<List>& slot : spares_) {
      std::shared_ptr<List> spare = slot.exchange(nullptr);
      if (!spare) continue;
      if (spare.use_count() == 1) {
        detail::TakeOver(spare.get());
        return spare;
      }
      // Held by a fire still running: kept for a later change.
      slot.store(std::move(spare));
    }
    return std::make_shared<List>();
  }
  // The latest retired are kept, the oldest let go.
  void Retire(std::shared_ptr<List> list) {
    for (AtomicSharedPtr<List>& slot : spares_) {
      list = slot.exchange(std::move(list));
      if (!list) return;
    }
  }

  AtomicSharedPtr<const List> listeners_;
  std::array<AtomicSharedPtr<List>, 3> spares_;
  // Mirrors listeners_ != nullptr: players ask every frame, and loading the list takes a lock.
  std::atomic<bool> has_listeners_{false};
};

}  // namespace platform::core
