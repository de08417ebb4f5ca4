/*
 * Pins down store behaviour that needs no file, using the in-memory store: reads see uncommitted
 * writes, absent keys differ from stored zeros, unchanged data costs no commit, and a malformed
 * key is refused. HasPending and commit_count are what make a skipped commit visible.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace platform::prefs {
namespace {

TEST(PrefStoreTest, ReadsSeeWritesBeforeCommit) {
  MemoryPrefStore store;
  store.SetInt("KRU_merge_096_money", 500);
  EXPECT_EQ(store.GetInt("KRU_merge_096_money"), 500);
  EXPECT_TRUE(store.HasKey("KRU_merge_096_money"));
  EXPECT_TRUE(store.HasPending());

  store.SetInt("KRU_merge_096_money", 750);
  EXPECT_EQ(store.GetInt("KRU_merge_096_money"), 750);
  store.Commit();
  EXPECT_FALSE(store.HasPending());
  EXPECT_EQ(store.GetInt("KRU_merge_096_money"), 750);
}

TEST(PrefStoreTest, MissingKeyReadsAsDefaultButZeroIsAValue) {
  MemoryPrefStore store;
  EXPECT_FALSE(store.HasKey("KRU_merge_096_gems"));
  EXPECT_EQ(store.GetInt("KRU_merge_096_gems"), 0);
  EXPECT_EQ(store.GetInt("KRU_merge_096_gems", 7), 7);

  store.SetInt("KRU_merge_096_gems", 0);
  EXPECT_TRUE(store.HasKey("KRU_merge_096_gems"));
  EXPECT_EQ(store.GetInt("KRU_merge_096_gems", 7), 0);
}

TEST(PrefStoreTest, CommitWritesOnlyWhenSomethingChanged) {
  MemoryPrefStore store;
  store.Commit();
  EXPECT_EQ(store.commit_count(), 0);

  store.SetInt("a", 1);
  store.SetInt("b", 2);
  store.Commit();
  store.Commit();
  // Of the three commits so far, only the one right after the two writes had anything pending.
  EXPECT_EQ(store.commit_count(), 1);

  // Games write the same value every frame; that must not cost a commit.
  store.SetInt("a", 1);
  EXPECT_FALSE(store.HasPending());
  store.Commit();
  EXPECT_EQ(store.commit_count(), 1);

  // Changing a value and changing it back within a frame still writes it.
  store.SetInt("a", 5);
  store.SetInt("a", 1);
  EXPECT_TRUE(store.HasPending());
}

TEST(PrefStoreTest, KeyWithNulByteIsRefusedWithAnError) {
  core::LogCapture log;
  MemoryPrefStore store;
  // The length is given because a view built from the literal alone would stop at the NUL and
  // become "gold"; 4 + 1 + 5 characters make 10.
  constexpr std::string_view kKey("gold\0bonus", 10);
  store.SetInt(kKey, 3);
  EXPECT_FALSE(store.HasKey(kKey));
  // A key cut off at the NUL would have been stored under this shorter name.
  EXPECT_FALSE(store.HasKey("gold"));
  EXPECT_FALSE(store.HasPending());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, core::LogLevel::kError);
  EXPECT_TRUE(log.Contains("NUL"));
}

}  // namespace
}  // namespace platform::prefs
