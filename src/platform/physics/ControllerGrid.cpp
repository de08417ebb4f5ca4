#include "platform/physics/ControllerGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <glm/geometric.hpp>

namespace platform::physics {
namespace {

constexpr std::size_t kMinBuckets = 64;
// Buckets per controller: sparse enough that far cells rarely share a bucket with near ones.
constexpr std::size_t kBucketsPerController = 8;
// Room made in each bucket as it is made: a crowded cell rarely holds more.
constexpr std::size_t kBucketRoom = 4;
// Cell coordinates stay well inside 32 bits, so hashing and counting them never overflow.
constexpr double kMaxCell = 1 << 30;

// The cell coordinate of `value`, or nothing for one out of range (or not finite).
bool CellOf(double value, double cell_size, std::int64_t& cell) {
  const double scaled = value / cell_size;
  if (!(std::abs(scaled) < kMaxCell)) return false;
  // Floored by hand: std::floor is a library call on the baseline instruction set.
  cell = static_cast<std::int64_t>(scaled);
  if (static_cast<double>(cell) > scaled) --cell;
  return true;
}

}  // namespace

void ControllerGrid::Reset(float cell_size, std::size_t expected) {
  cell_size_ = cell_size;
  const std::size_t count = std::bit_ceil(std::max(kMinBuckets, kBucketsPerController * expected));
  if (buckets_.size() != count) {
    buckets_.resize(count);  // the buckets kept keep their capacity
    for (std::vector<Entry>& bucket : buckets_) bucket.reserve(kBucketRoom);
    apart_.reserve(kBucketRoom);
    filled_.reserve(count);
    visits_.assign(count, 0);
    visit_ = 0;
  }
  for (const std::size_t bucket : filled_) buckets_[bucket].clear();
  filled_.clear();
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
  if (bucket == slot.bucket) {
    for (Entry& entry : Bucket(bucket)) {
      if (entry.controller == &controller) entry.center = center;
    }
    return;
  }
  Remove(controller, slot);
  std::vector<Entry>& entries = Bucket(bucket);
  if (entries.empty() && bucket != kApart) filled_.push_back(static_cast<std::size_t>(bucket));
  entries.push_back({&controller, slot.order, center});
  slot.bucket = bucket;
}

void ControllerGrid::Remove(CharacterController& controller, Slot& slot) {
  if (slot.bucket == kNowhere) return;
  std::vector<Entry>& entries = Bucket(slot.bucket);
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& entry) { return entry.controller == &controller; });
  if (it != entries.end()) {
    *it = entries.back();
    entries.pop_back();
  }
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
  // Each bucket once: cells that share one would bring it again.
  found.assign(apart_.begin(), apart_.end());
  if (++visit_ == 0) {  // wrapped: stamps from long ago could pass for this visit
    std::fill(visits_.begin(), visits_.end(), 0);
    visit_ = 1;
  }
  for (std::int64_t x = x0; x <= x1; ++x) {
    for (std::int64_t z = z0; z <= z1; ++z) {
      const auto bucket = static_cast<std::size_t>(BucketOfCell(x, z));
      if (visits_[bucket] == visit_) continue;
      visits_[bucket] = visit_;
      for (const Entry& entry : buckets_[bucket]) {
        const glm::vec2 offset = entry.center - center;
        if (glm::dot(offset, offset) <= reach * reach) found.push_back(entry);
      }
    }
  }
  return true;
}

}  // namespace platform::physics
