#include <gtest/gtest.h>

#include <regex>

#include "PrefsTestSupport.h"
#include "platform/prefs/InstallId.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace platform::prefs {
namespace {

const std::regex kUuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

TEST(InstallId, MadeOnceKeptInTheStoreAndReadBackAfterReopening) {
  test_support::TempDir dir;
  std::string first;
  {
    auto store = test_support::OpenStore(dir / "prefs.db");
    first = InstallId(*store);
    EXPECT_TRUE(std::regex_match(first, kUuid4)) << first;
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
  EXPECT_TRUE(std::regex_match(id, kUuid4)) << id;
  EXPECT_EQ(id.substr(0, 19), "ffffffff-0000-4000-");
  EXPECT_EQ(id.substr(28), "12345678");
  EXPECT_EQ(store.GetInt(kInstallIdKeys[0]), -1);
  EXPECT_EQ(store.GetInt(kInstallIdKeys[1]), 0) << "the version bits are set on the way out only";
  EXPECT_TRUE(store.HasKey(kInstallIdKeys[2]));
}

}  // namespace
}  // namespace platform::prefs
