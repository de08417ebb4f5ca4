#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace platform::physics {

class CharacterController;

/// Controllers filed by the square cell (seen from above) their centre stands in, so that those
/// near a point are found without looking at every one. Cells hash into a fixed number of
/// buckets, so a bucket may also hold controllers of far cells: what Gather returns is a
/// superset, to be filtered by distance. A centre too far out (or not finite) to have a cell is
/// filed apart and returned by every Gather.
class ControllerGrid {
 public:
  /// Where a controller is filed; kept by its owner between calls.
  struct Slot {
    int bucket = kNowhere;
    std::uint64_t order = 0;
    /// After a Reset: filed nowhere, order kept.
    void Forget() { bucket = kNowhere; }
  };

  struct Entry {
    CharacterController* controller;
    std::uint64_t order;  // the scene's enabling order: Gather sorts by it
  };

  /// Empties the grid and sizes it for about `expected` controllers in cells of `cell_size`
  /// (positive) on a side. Every slot filed before must Forget().
  void Reset(float cell_size, std::size_t expected);

  /// Files `controller` (or files it again) under `center`.
  void Place(CharacterController& controller, Slot& slot, glm::vec2 center);
  /// Takes `controller` out; a slot filed nowhere is left as it is.
  void Remove(CharacterController& controller, Slot& slot);

  /// Replaces `found` by every controller filed in a cell that the square of half-side `reach`
  /// round `center` touches, and those filed apart, once each, in increasing order. False,
  /// with `found` undefined, when the square covers more cells than a scan of all would cost.
  bool Gather(glm::vec2 center, float reach, std::vector<Entry>& found) const;

 private:
  static constexpr int kNowhere = -1;
  static constexpr int kApart = -2;

  // The cell's bucket, or kApart for a centre out of the cells' range.
  int BucketOf(glm::vec2 center) const;
  int BucketOfCell(std::int64_t x, std::int64_t z) const;
  std::vector<Entry>& Bucket(int bucket);

  float cell_size_ = 1.0f;
  std::vector<std::vector<Entry>> buckets_;  // a power of two of them, each sorted by order
  std::vector<Entry> apart_;
  // What is left to merge of one bucket.
  struct Run {
    const Entry* next;
    const Entry* end;
  };
  mutable std::vector<Run> runs_;  // scratch of Gather, kept for its capacity
};

}  // namespace platform::physics
