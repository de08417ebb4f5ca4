/*
 * Kills a child process at chosen points of its frames and reopens the save to see what survived.
 * Each kill test forks a child that writes the same 200 keys per frame, waits for its report byte,
 * kills it and only then opens the file in the parent, as a store still in use is refused. A frame
 * counts as whole when its 200 keys hold one value.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CrashChild.h"
#include "PrefsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace platform::prefs {
namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::FrameKey;

constexpr int kFrameKeys = 200;

class CrashTest : public ::testing::Test {
 protected:
  int CountKeysWithValue(const PrefStore& store, int value) const {
    int count = 0;
    for (int i = 0; i < kFrameKeys; ++i) {
      // HasKey is asked as well, so that a missing key cannot pass for a stored one through the
      // default that GetInt returns.
      if (store.HasKey(FrameKey(i)) && store.GetInt(FrameKey(i)) == value) ++count;
    }
    return count;
  }

  int CountKeys(const PrefStore& store) const {
    int count = 0;
    for (int i = 0; i < kFrameKeys; ++i) count += store.HasKey(FrameKey(i)) ? 1 : 0;
    return count;
  }

  test_support::TempDir dir_;
  fs::path file_ = dir_ / "progress.db";
  core::LogCapture log_;
};

TEST_F(CrashTest, KillBeforeTheFrameEndsLeavesNoneOfItsKeys) {
  {
    // The inner scope closes this store before the fork; the child could not open the file while
    // it is in use here.
    const auto store = test_support::OpenStore(file_);
    store->SetInt("KRU_merge_096_money", 500);
    store->Commit();
  }
  ChildProcess child([&](int report_fd) {
    test_support::WriteOneFrameThenWait(file_, kFrameKeys, 1, test_support::FrameEnd::kNever,
                                        report_fd);
  });
  // An 'E' (store not usable) or '\0' (child gone) stops the test here, before the file is judged.
  ASSERT_EQ(child.WaitForReport(), 'R');
  ASSERT_TRUE(child.Kill());

  const auto store = test_support::OpenStore(file_);
  ASSERT_TRUE(store->IsPersistent());
  // The child had set its 200 keys when it reported, yet its commit had not run, so none may be
  // found, while the value committed earlier stays.
  EXPECT_EQ(CountKeys(*store), 0);
  EXPECT_EQ(store->GetInt("KRU_merge_096_money"), 500);
  EXPECT_EQ(test_support::CountLines(log_, core::LogLevel::kError), 0);
}

TEST_F(CrashTest, KillAfterTheFrameEndsKeepsAllOfItsKeys) {
  ChildProcess child([&](int report_fd) {
    test_support::WriteOneFrameThenWait(file_, kFrameKeys, 7, test_support::FrameEnd::kReached,
                                        report_fd);
  });
  ASSERT_EQ(child.WaitForReport(), 'R');
  ASSERT_TRUE(child.Kill());
  // Until a checkpoint the frame lives only in the write-ahead log, which reopening replays.
  EXPECT_TRUE(fs::exists(test_support::WithSuffix(file_, "-wal")));

  const auto store = test_support::OpenStore(file_);
  ASSERT_TRUE(store->IsPersistent());
  EXPECT_EQ(CountKeysWithValue(*store, 7), kFrameKeys);
  EXPECT_EQ(test_support::CountLines(log_, core::LogLevel::kError), 0);
}

// A kill can land anywhere inside a commit; whatever survives must be one whole frame.
TEST_F(CrashTest, KillWhileFramesCommitLeavesOnlyWholeFrames) {
  int last_frame = 0;
  for (int round = 1; round <= 8; ++round) {
    SCOPED_TRACE(round);
    {
      ChildProcess child(
          [&](int report_fd) { test_support::WriteFramesForever(file_, kFrameKeys, report_fd); });
      // A different number of frames each round moves the kill around.
      for (int frame = 0; frame < round; ++frame) ASSERT_EQ(child.WaitForReport(), 'F');
      ASSERT_TRUE(child.Kill());
    }
    const auto store = test_support::OpenStore(file_);
    ASSERT_TRUE(store->IsPersistent());
    const int frame = store->GetInt(FrameKey(0));
    // Each report follows a finished step, so the frames reported are the least that can be
    // stored. If the last round ended at frame 5, round 3 hears of 6, 7 and 8 and the file must
    // hold 8 or later; the child may have committed more before the kill landed.
    EXPECT_GE(frame, last_frame + round);
    EXPECT_EQ(CountKeysWithValue(*store, frame), kFrameKeys);
    last_frame = frame;
  }
  EXPECT_EQ(test_support::CountLines(log_, core::LogLevel::kError), 0);
}

// Two games started on one save: the second stops before it reads anything, the first plays on.
TEST_F(CrashTest, SecondGameOnASaveInUseIsRefusedWhileTheFirstPlaysOn) {
  ChildProcess first(
      [&](int report_fd) { test_support::WriteFramesForever(file_, kFrameKeys, report_fd); });
  ASSERT_EQ(first.WaitForReport(), 'F');

  const auto second = SqlitePrefStore::Open(file_);
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().message.find(file_.string()), std::string::npos)
      << second.error().message;
  EXPECT_NE(second.error().message.find("in use by another running game"), std::string::npos)
      << second.error().message;

  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(first.WaitForReport(), 'F');
  ASSERT_TRUE(first.Kill());
  const auto store = test_support::OpenStore(file_);
  // One report before the refused open and three after it make at least four finished frames.
  EXPECT_GE(store->GetInt(FrameKey(0)), 4);
  EXPECT_EQ(CountKeysWithValue(*store, store->GetInt(FrameKey(0))), kFrameKeys);
  EXPECT_EQ(log_.lines().size(), 0u);
}

}  // namespace
}  // namespace platform::prefs
