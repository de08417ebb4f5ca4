#include "platform/physics/ControllerGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace platform::physics {
namespace {

constexpr std::size_t kMinBuckets = 64;
// Cell coordinates stay well inside 32 bits, so hashing and counting them never overflow.
constexpr double kMaxCell = 1 << 30;

// The cell coordinate of `value`, or nothing for one out of range (or not finite).
bool CellOf(double value, double cell_size, std::int64_t& cell) {
  const double scaled = std::floor(value / cell_size);
  if (!(std::abs(scaled) < kMaxCell)) return false;
  cell = static_cast<std::int64_t>(scaled);
  return true;
}

bool OrderBelow(std::uint64_t order, const ControllerGrid::Entry& entry) {
  return order < entry.order;
}

}  // namespace

void ControllerGrid::Reset(float cell_size, std::size_t expected) {
  cell_size_ = cell_size;
  const std::size_t count = std::bit_ceil(std::max(kMinBuckets, 2 * expected));
  buckets_.resize(count);  // the buckets kept keep their capacity
  for (auto& bucket : buckets_) bucket.clear();
  apart_.clear();
}

int ControllerGrid::BucketOfCell(std::int64_t x, std::int64_t z) const {
  const auto hash =
      static_cast<std::uint64_t>(x) * 73856093u ^ static_cast<std::uint64_t>(z) * 19349663u;
  return static_cast<int>(hash & (buckets_.size() - 1));
}

int ControllerGrid::BucketOf(glm::vec2 center) const {
  std::int64_t x = 0;
  std::int64_t z = 0;
  if (!CellOf(center.x, cell_size_, x) || !CellOf(center.y, cell_size_, z)) return kApart;
  return BucketOfCell(x, z);
}

std::vector<ControllerGrid::Entry>& ControllerGrid::Bucket(int bucket) {
  return bucket == kApart ? apart_ : buckets_[static_cast<std::size_t>(bucket)];
}

void ControllerGrid::Place(CharacterController& controller, Slot& slot, glm::vec2 center) {
  const int bucket = BucketOf(center);
  if (bucket == slot.bucket) return;
  Remove(controller, slot);
  // Each bucket stays sorted by order, so that Gather merges rather than sorts.
  std::vector<Entry>& entries = Bucket(bucket);
  entries.insert(std::upper_bound(entries.begin(), entries.end(), slot.order, OrderBelow),
                 {&controller, slot.order});
  slot.bucket = bucket;
}

void ControllerGrid::Remove(CharacterController& controller, Slot& slot) {
  if (slot.bucket == kNowhere) return;
  std::vector<Entry>& entries = Bucket(slot.bucket);
  const auto it =
      std::lower_bound(entries.begin(), entries.end(), slot.order,
                       [](const Entry& entry, std::uint64_t order) { return entry.order < order; });
  if (it != entries.end() && it->controller == &controller) entries.erase(it);
  slot.bucket = kNowhere;
}

bool ControllerGrid::Gather(glm::vec2 center, float reach, std::vector<Entry>& found) const {
  std::int64_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  if (!CellOf(static_cast<double>(center.x) - reach, cell_size_, x0) ||
      !CellOf(static_cast<double>(center.x) + reach, cell_size_, x1) ||
      !CellOf(static_cast<double>(center.y) - reach, cell_size_, z0) ||
      !CellOf(static_cast<double>(center.y) + reach, cell_size_, z1)) {
    return false;
  }
  if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(z1 - z0 + 1) >
      static_cast<double>(buckets_.size())) {
    return false;
  }
  // Each bucket once (cells that share one would bring it again), then a merge of them all.
  runs_.clear();
  const auto add_run = [&](const std::vector<Entry>& entries) {
    const Entry* end = entries.data() + entries.size();
    if (entries.empty() ||
        std::any_of(runs_.begin(), runs_.end(), [&](const Run& run) { return run.end == end; })) {
      return;
    }
    runs_.push_back({entries.data(), end});
  };
  add_run(apart_);
  for (std::int64_t x = x0; x <= x1; ++x) {
    for (std::int64_t z = z0; z <= z1; ++z) {
      add_run(buckets_[static_cast<std::size_t>(BucketOfCell(x, z))]);
    }
  }
  found.clear();
  while (!runs_.empty()) {
    std::size_t first = 0;
    for (std::size_t i = 1; i < runs_.size(); ++i) {
      if (runs_[i].next->order < runs_[first].next->order) first = i;
    }
    Run& run = runs_[first];
    if (runs_.size() == 1) {
      found.insert(found.end(), run.next, run.end);
      break;
    }
    found.push_back(*run.next++);
    if (run.next == run.end) {
      run = runs_.back();
      runs_.pop_back();
    }
  }
  return true;
}

}  // namespace platform::physics
