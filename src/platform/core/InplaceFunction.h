#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform::core {

template <class Signature, std::size_t Capacity = 4 * sizeof(void*)>
class InplaceFunction;

/// A callable kept inside the object, never on the heap: what std::function does for callbacks
/// set every frame (an animation's end, a tween's completion), where std::function would
/// allocate for any capture that is not trivially copyable, a live-checked reference included.
/// A callable larger than `Capacity` does not compile. Move-only.
template <class R, class... Args, std::size_t Capacity>
class InplaceFunction<R(Args...), Capacity> {
 public:
  InplaceFunction() = default;
  InplaceFunction(std::nullptr_t) {}
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, InplaceFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InplaceFunction(F&& callable) {
    using Stored = std::decay_t<F>;
    static_assert(sizeof(Stored) <= Capacity, "the callable outgrows its in-place storage");
    static_assert(alignof(Stored) <= alignof(std::max_align_t));
    ::new (static_cast<void*>(storage_)) Stored(std::forward<F>(callable));
    ops_ = &kOpsOf<Stored>;
  }
  InplaceFunction(InplaceFunction&& other) noexcept { TakeFrom(other); }
  InplaceFunction& operator=(InplaceFunction&& other) noexcept {
    if (this != &other) {
      reset();
      TakeFrom(other);
    }
    return *this;
  }
  InplaceFunction& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  InplaceFunction(const InplaceFunction&) = delete;
  InplaceFunction& operator=(const InplaceFunction&) = delete;
  ~InplaceFunction() { reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(Args... args) const { return ops_->invoke(storage_, std::forward<Args>(args)...); }

  void reset() {
    if (ops_) ops_->destroy(storage_);
    ops_ = nullptr;
  }

 private:
  struct Ops {
    R (*invoke)(void* stored, Args&&... args);
    void (*move_to)(void* from, void* to);
    void (*destroy)(void* stored);
  };
  template <class Stored>
  static constexpr Ops kOpsOf = {
      [](void* stored, Args&&... args) -> R {
        return (*static_cast<Stored*>(stored))(std::forward<Args>(args)...);
      },
      [](void* from, void* to) {
        ::new (to) Stored(std::move(*static_cast<Stored*>(from)));
        static_cast<Stored*>(from)->~Stored();
      },
      [](void* stored) { static_cast<Stored*>(stored)->~Stored(); }};

  void TakeFrom(InplaceFunction& other) {
    if (!other.ops_) return;
    other.ops_->move_to(other.storage_, storage_);
    ops_ = std::exchange(other.ops_, nullptr);
  }

  // Mutable as std::function's target is: a call may change the callable's own state.
  alignas(std::max_align_t) mutable std::byte storage_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace platform::core
