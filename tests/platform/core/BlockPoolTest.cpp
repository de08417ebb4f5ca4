#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "AllocationCount.h"
#include "platform/core/BlockPool.h"
#include "platform/core/Scene.h"

using platform::core::Behaviour;
using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Scene;

namespace {

// A shot as the game copies it: settings, state it gathers in play, a reference into its tree.
class Shot : public Behaviour<Shot> {
 public:
  int hits = 0;
  std::vector<int> trail;
  ObjRef<GameObject> tip;
};

class BlockPool : public testing::Test {
 protected:
  BlockPool() : proto_(scene_.CreateTemplate("Shot")) {
    GameObject& tip = scene_.CreateObject("Tip", &proto_);
    proto_.AddComponent<Shot>().tip = &tip;
    scene_.Begin();
  }

  // A copy played a little and destroyed at the end of its frame.
  void PlayAndDestroy(GameObject& copy) {
    Shot& shot = *copy.GetComponent<Shot>();
    shot.hits = 3;
    shot.trail.assign(4, 1);
    scene_.Destroy(copy);
    scene_.Step(0.1f);
  }

  Scene scene_;
  GameObject& proto_;
};

// The memory of a destroyed copy is handed to the next: the new one must still be a fresh copy
// of the template, and every reference to the old one must read as none.
TEST_F(BlockPool, ACopyInTheMemoryOfADestroyedOneIsFreshAndOldReferencesReadNone) {
  GameObject& first = scene_.Instantiate(proto_);
  const GameObject* first_address = &first;
  ObjRef<GameObject> old_object = &first;
  ObjRef<Shot> old_shot = first.GetComponent<Shot>();
  ObjRef<GameObject> old_tip = old_shot->tip;
  PlayAndDestroy(first);

  GameObject& second = scene_.Instantiate(proto_);
  if (platform::core::kBlocksKept) {
    EXPECT_EQ(&second, first_address) << "the block is reused";
  }
  EXPECT_FALSE(old_object);
  EXPECT_FALSE(old_shot);
  EXPECT_FALSE(old_tip);
  const Shot& shot = *second.GetComponent<Shot>();
  EXPECT_EQ(shot.hits, 0);
  EXPECT_TRUE(shot.trail.empty());
  ASSERT_EQ(second.children().size(), 1u);
  EXPECT_EQ(shot.tip.get(), second.children().front().get());
}

TEST_F(BlockPool, CopiesAfterWarmUpTakeNothingFromTheHeap) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  if (!platform::core::kBlocksKept)
    GTEST_SKIP() << "sanitized builds take every block from the heap";
  long long steady = 0;
  for (int round = 0; round < 5; ++round) {
    const long long before = bench::Allocations();
    GameObject& copy = scene_.Instantiate(proto_);
    copy.GetComponent<Shot>()->hits = 1;
    scene_.Destroy(copy);
    scene_.Step(0.1f);
    if (round >= 2) steady += bench::Allocations() - before;
  }
  EXPECT_EQ(steady, 0);
}

// Blocks of every size, freed in another order than taken and on another thread, come back
// whole: each keeps what was written into it.
TEST(BlockPoolBlocks, BlocksOfEverySizeKeepTheirContents) {
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  for (std::size_t size : {1u, 15u, 16u, 17u, 100u, 4096u, 4097u, 10000u}) {
    auto* block = static_cast<unsigned char*>(platform::core::TakeBlock(size));
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(size + i);
    blocks.emplace_back(block, size);
  }
  for (const auto& [block, size] : blocks) {
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(block[i], static_cast<unsigned char>(size + i)) << size << " at " << i;
    }
  }
  std::thread other([&] {
    for (const auto& [block, size] : blocks) platform::core::GiveBlock(block, size);
  });
  other.join();
}

}  // namespace
