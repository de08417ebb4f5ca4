/*
 * Checks that an installation identifier is drawn once, kept as integer parts in a preference
 * store and rendered as a version 4 UUID. One test goes through a file and reopens it; the other
 * plants chosen parts in a memory store to see which digits they become and that the absent part
 * is filled in.
 */
#include <gtest/gtest.h>

#include <string>

#include "PrefsTestSupport.h"
#include "platform/prefs/InstallId.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace platform::prefs {
namespace {

// 8-4-4-4-12 lower-case hex digits, version 4, variant 10.
bool IsUuid4(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    if (dash != (c == '-')) return false;
    if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // Counting the dashes, index 14 is the version digit and index 19 the variant digit, whose top
  // two bits 10 allow only 8, 9, a or b.
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

TEST(InstallId, MadeOnceKeptInTheStoreAndReadBackAfterReopening) {
  test_support::TempDir dir;
  std::string first;
  {
    auto store = test_support::OpenStore(dir / "prefs.db");
    first = InstallId(*store);
    EXPECT_TRUE(IsUuid4(first)) << first;
    EXPECT_EQ(InstallId(*store), first);
    EXPECT_TRUE(store->HasPending()) << "written through the store, committed like any value";
    store->Commit();
  }
  auto reopened = test_support::OpenStore(dir / "prefs.db");
  EXPECT_EQ(InstallId(*reopened), first);
  EXPECT_FALSE(reopened->HasPending()) << "a kept identifier is not written again";

  MemoryPrefStore other;
  EXPECT_NE(InstallId(other), first) << "another installation draws its own";
}

TEST(InstallId, StoredBitsAreKeptAndOnlyMissingPartsAreMade) {
  MemoryPrefStore store;
  // Parts of any value, negative ones included, read as a version-4 identifier.
  store.SetInt(kInstallIdKeys[0], -1);
  store.SetInt(kInstallIdKeys[1], 0);
  store.SetInt(kInstallIdKeys[3], 0x12345678);
  const std::string id = InstallId(store);
  EXPECT_TRUE(IsUuid4(id)) << id;
  // Part 0 as -1 gives ffffffff, and part 1 as 0 gives 0000 and 4000, the 4 being the version. The
  // comparison stops before index 19, as that digit comes from the part left out above.
  EXPECT_EQ(id.substr(0, 19), "ffffffff-0000-4000-");
  EXPECT_EQ(id.substr(28), "12345678");
  EXPECT_EQ(store.GetInt(kInstallIdKeys[0]), -1);
  EXPECT_EQ(store.GetInt(kInstallIdKeys[1]), 0) << "the version bits are set on the way out only";
  EXPECT_TRUE(store.HasKey(kInstallIdKeys[2]));
}

}  // namespace
}  // namespace platform::prefs
