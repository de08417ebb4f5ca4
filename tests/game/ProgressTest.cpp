/*
 * Checks the player's lasting progress: money, the shared fighter price, the level counter,
 * earnings and fighter statistics. The usual path is to write preferences, start the game so that
 * they are loaded and corrected, act on the storage, and compare its getters or the keys it wrote
 * back. Preferences therefore have to be set before the start they are meant for. Small listener
 * structs record values while an event is firing, where the order of changes matters and the final
 * values would hide it.
 */
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "GameFixture.h"

namespace {

using Progress = GameFixture;

TEST_F(Progress, EmptyStoreStartsANewPlayer) {
  StartAndRun();
  EXPECT_EQ(storage().money(), 0);
  EXPECT_EQ(storage().current_level(), 0);
  EXPECT_EQ(storage().GetUnitCost(0), 4);
  EXPECT_EQ(storage().cost_level(), 0);
  EXPECT_EQ(tutor().step(), 0);
  for (int opened : storage().types_opened()) EXPECT_EQ(opened, 0);

  // Loading fires the money event once and then the loaded event.
  struct Journal {
    // Both handlers append to one list, so the comparison covers the order across the two events
    // as well as their number.
    std::vector<std::string> events;
    void Money() { events.push_back("money"); }
    void Loaded() { events.push_back("loaded"); }
  } journal;
  storage().evt_storag_change_money.Add(&journal, &Journal::Money);
  storage().evt_storag_loaded.Add(&journal, &Journal::Loaded);
  // The start has already loaded once, before anything could listen, so the load is repeated with
  // the listeners attached.
  storage().Load();
  EXPECT_EQ(journal.events, (std::vector<std::string>{"money", "loaded"}));
  storage().evt_storag_change_money.Remove(&journal, &Journal::Money);
  storage().evt_storag_loaded.Remove(&journal, &Journal::Loaded);
}

TEST_F(Progress, PricesFollowTheCurveFromANewPlayer) {
  StartAndRun();
  storage().set_money(1'000'000);
  // The first purchase lifts 4 to 160. After that the factor depends on the current price: 1.8
  // below 2000, 1.6 from 2000, 1.4 from 6000 and 1.2 from 10000. The fraction is dropped at each
  // step, and the next step starts from the whole number: 288 x 1.8 = 518.4 gives 518, and 518 x
  // 1.8 = 932.4 gives 932.
  const int expected[] = {160, 288, 518, 932, 1677, 3018, 4828, 7724, 10813, 12975, 15570, 18684};
  for (int price : expected) {
    storage().SpendMoney(0);
    EXPECT_EQ(storage().GetUnitCost(0), price);
  }
  EXPECT_EQ(storage().cost_level(), 12);
}

TEST_F(Progress, PriceFactorChangesAtItsBoundaries) {
  struct Case {
    int price;
    int next;
  };
  // Each pair of prices sits on both sides of a boundary: 1999 x 1.8 = 3598.2 gives 3598, while
  // 2000 x 1.6 gives 3200, so the dearer price has the cheaper successor.
  const Case cases[] = {{1999, 3598}, {2000, 3200},  {5999, 9598},
                        {6000, 8400}, {9999, 13998}, {10000, 12000}};
  for (const Case& c : cases) {
    SetPref(Saved::cost, c.price);
    // After three purchases the curve stands at 518. The prices in the table are above that, so
    // loading keeps them as stored.
    SetPref(Saved::cost_level, 3);
    SetPref(Saved::money, 0);
    StartAndRun();
    // SpendMoney does not refuse a purchase that can't be paid: the price still moves on and the
    // money stays at 0.
    storage().SpendMoney(1);
    EXPECT_EQ(storage().GetUnitCost(1), c.next) << "from " << c.price;
    EXPECT_EQ(storage().money(), 0) << "money never goes below 0";
  }
}

TEST_F(Progress, SpendingReportsMoneyBeforeThePriceMoves) {
  StartAndRun();
  storage().set_money(10);
  struct Watcher {
    KRU_Storage* storage;
    std::vector<std::pair<int, int>> seen;
    // Takes money and price in the same instant. One purchase fires twice: 10 - 4 = 6 with the old
    // price of 4, then 6 again with the new price of 160.
    void Changed() { seen.emplace_back(storage->money(), storage->GetUnitCost(0)); }
  } watcher{&storage(), {}};
  storage().evt_storag_change_money.Add(&watcher, &Watcher::Changed);
  storage().SpendMoney(0);
  storage().evt_storag_change_money.Remove(&watcher, &Watcher::Changed);
  // The HUD's own listener saves in between; what matters is the order the values move in.
  EXPECT_EQ(watcher.seen, (std::vector<std::pair<int, int>>{{6, 4}, {6, 160}}));
}

TEST_F(Progress, KeysCarryThePrefixAndTwoUnderscoresAtTheJoin) {
  StartAndRun();
  // Exactly the price of the first fighter, so the purchase leaves 0 money and a price of 160.
  storage().set_money(4);
  main().OnBuyUnit(0);
  Frames(1);
  for (const char* suffix :
       {"_money", "_current_level", "_cost", "_cost_level", "_type_opened_0", "_type_opened_3",
        "_cnt", "_enemy_0", "_life_0", "_type_0", "_level_0", "_x_0", "_y_0"}) {
    // The prefix ends in an underscore and the suffix begins with one. Both have to stay, because
    // a key with a single underscore would not find values stored under the double one.
    EXPECT_TRUE(prefs.HasKey(std::string("KRU_merge_096_") + suffix)) << suffix;
  }
  EXPECT_TRUE(prefs.HasKey("KRU_merge_096__cost"));
  EXPECT_FALSE(prefs.HasKey("KRU_merge_096_cost"));
  EXPECT_EQ(Pref(Saved::money), 0);
  EXPECT_EQ(Pref(Saved::cost), 160);
  EXPECT_EQ(Pref(Saved::cost_level), 1);
}

TEST_F(Progress, EveryKeptValueIsReadIntoItsMemberAndWrittenBackUnderItsKey) {
  // The price and the purchase count have to agree here: 518 is the curve's price after three
  // purchases. A lower price would be replaced on loading and would not come back as stored.
  const std::pair<Saved, int> kept[] = {
      {Saved::type_opened_0, 3}, {Saved::type_opened_1, 2}, {Saved::type_opened_2, 1},
      {Saved::type_opened_3, 0}, {Saved::current_level, 1}, {Saved::money, 1234},
      {Saved::cost, 518},        {Saved::cost_level, 3},    {Saved::tutor, 7},
  };
  for (auto [id, value] : kept) SetPref(id, value);
  StartAndRun();
  EXPECT_EQ(storage().types_opened(), (std::array<int, 4>{3, 2, 1, 0}));
  EXPECT_EQ(storage().current_level(), 1);
  EXPECT_EQ(storage().money(), 1234);
  EXPECT_EQ(storage().GetUnitCost(0), 518);
  EXPECT_EQ(storage().cost_level(), 3);
  EXPECT_EQ(tutor().step(), 7);
  // Overwrites the stored values with one that none of them uses, so a key that the save misses
  // shows up as -99.
  for (auto [id, value] : kept) SetPref(id, -99);
  storage().Save();
  // The tutorial step is written through a call of its own, next to the general save.
  storage().SaveTutor(tutor().step());
  for (auto [id, value] : kept) EXPECT_EQ(Pref(id), value) << SavedKey(id);
}

// The README's table of kept values lists the save layout's rows, in its order.
TEST_F(Progress, TheReadmeListsEveryKeptValueWithItsFallbackAndBounds) {
  std::ifstream readme(MB_README);
  ASSERT_TRUE(readme) << MB_README;
  std::vector<std::string> documented;
  bool table = false;
  for (std::string line; std::getline(readme, line);) {
    // Reading starts at the header and ends at the first line that is no table row. The separator
    // line has no backtick after its bar and is passed over.
    if (line.starts_with("| key | what it keeps |")) table = true;
    if (!table) continue;
    if (!line.starts_with("|")) break;
    if (line.starts_with("| `")) documented.push_back(line);
  }
  // Words the bounds as the table does: a field open at both ends is "any", one open at the top is
  // "0 and up", and a closed one is "0 to 3".
  const auto bounds = [](const KRU_Storage::SaveField& field) -> std::string {
    if (field.min == std::numeric_limits<int>::min() &&
        field.max == std::numeric_limits<int>::max())
      return "any";
    if (field.max == std::numeric_limits<int>::max()) return std::to_string(field.min) + " and up";
    return std::to_string(field.min) + " to " + std::to_string(field.max);
  };
  std::vector<std::string> expected;
  for (const KRU_Storage::SaveField& field : KRU_Storage::SaveLayout()) {
    std::string row = "`";
    row.append(field.key).append("` | ").append(std::to_string(field.fallback));
    expected.push_back(row.append(" | ").append(bounds(field)));
  }
  std::vector<std::string> read;
  for (const std::string& line : documented) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    // A row begins with a bar, so splitting yields an empty piece first. Blank pieces are dropped,
    // which leaves four cells. A bar inside the description would make a fifth and fail the count
    // below.
    for (std::string cell; std::getline(row, cell, '|');) {
      const auto first = cell.find_first_not_of(' ');
      if (first != std::string::npos)
        cells.push_back(cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    // The key, what a missing key reads as and the bounds; the second cell is for a reader.
    ASSERT_EQ(cells.size(), 4u) << line;
    read.push_back(cells[0] + " | " + cells[2] + " | " + cells[3]);
  }
  // Compares whole lists, so a missing row, an extra row or a changed order fails as well as a
  // wrong value.
  EXPECT_EQ(read, expected);
}

TEST_F(Progress, StoredLevelCounterIsClampedIntoTheLayouts) {
  // The layouts run from 0 to 2, so 57 becomes 2 and -4 becomes 0. The pair {1, 1} has to stay
  // last, because the NextLevel calls after the loop go on from level 1.
  const std::pair<int, int> cases[] = {{57, 2}, {-4, 0}, {1, 1}};
  for (auto [stored, expected] : cases) {
    SetPref(Saved::current_level, stored);
    StartAndRun();
    EXPECT_EQ(storage().current_level(), expected) << stored;
  }
  storage().NextLevel();
  EXPECT_EQ(storage().current_level(), 2);
  storage().NextLevel();
  EXPECT_EQ(storage().current_level(), 2) << "the last layout repeats";
}

TEST_F(Progress, EarningsArePaidOutAfterListenersSawThem) {
  StartAndRun();
  storage().set_money(100);
  storage().Earn(250);
  struct Watcher {
    KRU_Storage* storage;
    // A value of -1 left at the end would mean that the event never fired.
    int earned_during_event = -1;
    void Changed() { earned_during_event = storage->GetLevelEarned(); }
  } watcher{&storage()};
  storage().evt_storag_change_money.Add(&watcher, &Watcher::Changed);
  storage().TakeLevelEarned();
  storage().evt_storag_change_money.Remove(&watcher, &Watcher::Changed);
  EXPECT_EQ(storage().money(), 350);
  // The money event comes before the earnings are cleared, so a listener can still read the 250
  // being paid out.
  EXPECT_EQ(watcher.earned_during_event, 250);
  EXPECT_EQ(storage().GetLevelEarned(), 0);
}

TEST_F(Progress, MoneyEarningsAndPriceStopAtTheLargestValue) {
  constexpr int kMax = std::numeric_limits<int>::max();
  SetPref(Saved::cost, 2'000'000'000);
  SetPref(Saved::cost_level, 5);
  SetPref(Saved::money, kMax);
  StartAndRun();
  // Each sum from here on would pass the int range: the second Earn, the multiplication by 10 and
  // the payout onto money that is already at the maximum. They stop at the largest value and don't
  // wrap to a negative one.
  storage().Earn(kMax);
  storage().Earn(5);
  EXPECT_EQ(storage().GetLevelEarned(), kMax);
  storage().MulLevelEarned(10);
  EXPECT_EQ(storage().GetLevelEarned(), kMax);
  storage().TakeLevelEarned();
  EXPECT_EQ(storage().money(), kMax);
  storage().SpendMoney(0);
  EXPECT_EQ(storage().GetUnitCost(0), kMax) << "2e9 x 1.2 is past the int range";
  EXPECT_EQ(storage().money(), kMax - 2'000'000'000);
}

TEST_F(Progress, APriceUnderTheCurveReadsAsAFreshGameAfterAsManyPurchases) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int cost, cost_level;
    int price, purchases;
  };
  // A count below 0 is read as 0, and the price is then raised to the curve's price for that count
  // if it is lower. So {0, 3} loads as 518 after three purchases, and {-1, -7} as 4 after none.
  // With the largest count the curve itself has stopped at the largest int.
  const Case cases[] = {
      {-5, 0, 4, 0},
      {kMin, 1, 160, 1},
      {0, 3, 518, 3},
      {3, 12, 18684, 12},
      {-1, -7, 4, 0},
      {2, kMax, kMax, kMax},
      // Under the curve's price after five purchases.
      {4, 5, 1677, 5},
      // A count below 0 would make every next price cheap.
      {4, -7, 4, 0},
      // A dearer price than the curve's is the player's own.
      {1999, -3, 1999, 0},
      {2000, 3, 2000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cost) + " after " + std::to_string(c.cost_level));
    SetPref(Saved::cost, c.cost);
    SetPref(Saved::cost_level, c.cost_level);
    SetPref(Saved::money, 0);
    SetPref(Saved::tutor, 7);
    StartAndRun();
    EXPECT_EQ(storage().GetUnitCost(0), c.price);
    EXPECT_EQ(storage().cost_level(), c.purchases);
    // Without money nothing is bought, and a purchase never pays the buyer.
    main().OnBuyUnit(0);
    EXPECT_EQ(storage().money(), 0);
    storage().set_money(1000);
    storage().SpendMoney(0);
    // A price of 518 leaves 1000 - 518 = 482, while 2000 is more than there is and leaves 0.
    EXPECT_EQ(storage().money(), c.price < 1000 ? 1000 - c.price : 0);
  }
}

TEST_F(Progress, StoredStatisticsAreReadWithinTheirRanges) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* key;
    // A pointer to member lets one loop check a different statistic in each row.
    int KRU_Unit_Specification::*field;
    int stored, read;
  };
  // Values outside a range move to its nearest end: life 1 to 100000, earnings per hit 0 to 1000,
  // earnings per attack 0 to 10000, seconds to attack 0 to 600. Attack has a lower end of 1.
  const Case cases[] = {
      {"_life_", &KRU_Unit_Specification::life, 0, 1},
      {"_life_", &KRU_Unit_Specification::life, kMin, 1},
      {"_life_", &KRU_Unit_Specification::life, kMax, 100000},
      {"_attack_", &KRU_Unit_Specification::attack, 0, 1},
      {"_attack_", &KRU_Unit_Specification::attack, kMin, 1},
      {"_attack_", &KRU_Unit_Specification::attack, 1, 1},
      {"_earn_per_hit_", &KRU_Unit_Specification::earn_per_hit, -1, 0},
      {"_earn_per_hit_", &KRU_Unit_Specification::earn_per_hit, kMax, 1000},
      {"_earn_per_attack_", &KRU_Unit_Specification::earn_per_attack, kMax, 10000},
      {"_second_to_attack_", &KRU_Unit_Specification::second_to_attack, kMax, 600},
      {"_earn_per_attack_", &KRU_Unit_Specification::earn_per_attack, kMin, 0},
      {"_second_to_attack_", &KRU_Unit_Specification::second_to_attack, -100, 0},
      {"_second_to_attack_", &KRU_Unit_Specification::second_to_attack, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    // Both sides' keys, so the player's and the enemy's halves of the index are read alike.
    SetPref(std::string(c.key) + "1_0", c.stored);
    SetPref(std::string(c.key) + "2_1", c.stored);
    StartAndRun();
    // The key ending "1_0" is player type 1 at level 0. The one ending "2_1" is the first enemy
    // type at level 1, since the enemies follow the two player types in the combined index.
    EXPECT_EQ(storage().GetSpecification(1)[0].*c.field, c.read);
    EXPECT_EQ(storage().GetSpecification(2)[1].*c.field, c.read);
  }
}

TEST_F(Progress, SpecificationsAreTunedByTheCombinedIndex) {
  StartAndRun();
  EXPECT_EQ(storage().GetTypesCount(), 4);
  EXPECT_EQ(storage().GetTypesCount(true), 2);
  EXPECT_EQ(storage().GetUnitName(2), "Thug");
  // Combined index 3 is enemy type 1, after two player types. Comparing addresses proves that both
  // ways reach the same object, so tuning through one is seen through the other.
  EXPECT_EQ(&storage().GetSpecification(3)[0], &storage().GetSpecification(1, 0, true));

  // An enemy type writes five keys, a player type six (the price first).
  storage().GetSpecification(2)[1].attack = 77;
  storage().SaveSpecification(2, 1);
  storage().SaveSpecification(0, 0);
  EXPECT_EQ(Pref("_attack_2_1"), 77);
  EXPECT_FALSE(HasPref("_cost_2"));
  EXPECT_EQ(Pref("_cost_0"), 4);
  EXPECT_EQ(Pref("_second_to_attack_0_0"), 15);

  // A restart keeps the tuned value and the scene values everywhere else.
  Frames(1);
  StartAndRun();
  EXPECT_EQ(storage().GetSpecification(0, 1, true).attack, 77);
  // The neighbouring level and the player's type at the same level keep their own numbers, so the
  // tuned key reached just one entry.
  EXPECT_EQ(storage().GetSpecification(0, 0, true).attack, 9);
  EXPECT_EQ(storage().GetSpecification(0, 1, false).attack, 20);
}

}  // namespace
