/*
 * Checks that KRU_GUI::ToStr shortens integers with a unit letter, cutting digits instead of
 * rounding, and that it writes the decimal separator of the C locale.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "game/ui/KRU_GUI.h"

namespace {

TEST(ToStr, CompactNumbers) {
  struct Case {
    int num;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 "},          {999, "999 "},     {1000, "1 K"},
      {1050, "1 K"},      {1100, "1.1 K"},   {1999, "1.9 K"},  // cut, not rounded
      {8450, "8.40 K"},  // 8.4 is 8.400001 in single precision
      {12345, "12.3 K"},  {99999, "99.9 K"}, {100000, "100 K"},
      {999999, "999 K"},  {1000000, "1 M"},  {8450000, "8.40 M"},
      {INT_MAX, "2.1 B"}, {-12345, "-123 "},  // the cut takes the sign too
      {INT_MIN, "-214 "},                     // plain digits, never an exponent
  };
  // In these cases at most four characters stand before the space: 8450 gives 8.400001 and keeps
  // "8.40", while -12345 stays unscaled and keeps "-123".
  for (const Case& c : cases) EXPECT_EQ(KRU_GUI::ToStr(c.num), c.text) << c.num;
}

// Restores the numeric locale the test found.
class NumericLocale {
 public:
  // A null name only asks for the current locale. The answer is copied into a string because a
  // later setlocale call may overwrite the returned buffer.
  NumericLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {}
  ~NumericLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  bool Use(const char* name) { return std::setlocale(LC_NUMERIC, name) != nullptr; }

 private:
  std::string saved_;
};

TEST(ToStr, WritesTheLocaleDecimalSeparator) {
  NumericLocale locale;
  bool found = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                           "ru_RU.utf8", "de_DE", "fr_FR"}) {
    // The separator is checked as well as the name, since a locale being accepted does not by
    // itself prove that it uses a comma.
    if (locale.Use(name) && std::string(std::localeconv()->decimal_point) == ",") {
      found = true;
      break;
    }
  }
  // The skip returns from the test, so the guard's destructor still puts the old locale back.
  if (!found) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(KRU_GUI::ToStr(1100), "1,1 K");
  EXPECT_EQ(KRU_GUI::ToStr(8450000), "8,40 M");
  EXPECT_EQ(KRU_GUI::ToStr(INT_MIN), "-214 ");
}

}  // namespace
