#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace platform::physics {

class CharacterController;

/// Controllers filed by the square cell (seen from above) their centre stands in, so that those
/// near a point are found without looking at every one. Cells hash into a fixed number of
/// buckets, so a bucket may also hold controllers of far cells; Gather leaves those out by
/// where they were filed. A centre too far out (or not finite) to have a cell is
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
    std::uint64_t order;  // the scene's enabling order, kept for the caller
    glm::vec2 center;     // where it was filed
  };

  /// Empties the grid and sizes it for about `expected` controllers in cells of `cell_size`
  /// (positive) on a side. Every slot filed before must Forget().
  void Reset(float cell_size, std::size_t expected);

  /// Files `controller` (or files it again) under `center`, where Gather takes it to be.
  void Place(CharacterController& controller, Slot& slot, glm::vec2 center);
  /// Takes `controller` out; a slot filed nowhere is left as it is.
  void Remove(CharacterController& controller, Slot& slot);

  /// Replaces `found` by every controller filed within `reach` of `center`, and those filed
  /// apart, once each, in no particular order. False, with `found` undefined, when the cells
  /// round that circle are more than a scan of all would cost.
  bool Gather(glm::vec2 center, float reach, std::vector<Entry>& found) const;

 private:
  static constexpr int kNowhere = -1;
  static constexpr int kApart = -2;

  // The cell's bucket, or kApart for a centre out of the cells' range.
  int BucketOf(glm::vec2 center) const;
  int BucketOfCell(std::int64_t x, std::int64_t z) const;
  std::vector<Entry>& Bucket(int bucket);

  float cell_size_ = 1.0f;
  std::vector<std::vector<Entry>> buckets_;  // a power of two of them
  std::vector<Entry> apart_;
  std::vector<std::size_t> filled_;  // buckets filled since the last Reset, some more than once
  // The last Gather that took each bucket, so that none is taken twice.
  mutable std::vector<std::uint32_t> visits_;
  mutable std::uint32_t visit_ = 0;
};

}  // namespace platform::physics
