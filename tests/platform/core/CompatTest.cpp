/*
 * Holds the portable number formatting and parsing to the results of std::to_chars and
 * std::from_chars, which are run on the same input as the reference. Formatting is compared as
 * text, over random bit patterns and a list of edge values, each as double and as float. Parsing
 * is compared by error and value, and for doubles also by where reading stopped.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Compat.h"

namespace portable = platform::core::portable;

namespace {

// Called without a format or precision, to_chars writes the shortest text that reads back as the
// same value. It adds no terminating zero, so the string is built from the range up to result.ptr.
template <class Real>
std::string Standard(Real value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

template <class Real>
std::string Replacement(Real value) {
  char text[64];
  const auto result = portable::ToChars(text, text + sizeof text, value);
  EXPECT_EQ(result.ec, std::errc{});
  return std::string(text, result.ptr);
}

// Every bit pattern is as likely, so every exponent, subnormals and NaNs come up.
template <class Real, class Bits>
void ExpectSameTextForRandomBits(int count) {
  // The fixed seed gives the same patterns on every run, so a failure can be repeated.
  std::mt19937_64 generator(20270104);
  int differ = 0;
  // Stops after five differences, so that a broken conversion does not flood the log with up to a
  // million failures.
  for (int i = 0; i < count && differ < 5; ++i) {
    // For float the cast keeps the low 32 of the 64 random bits; bit_cast needs both types to be
    // of the same size.
    const Real value = std::bit_cast<Real>(static_cast<Bits>(generator()));
    const std::string expected = Standard(value);
    if (Replacement(value) != expected) {
      ++differ;
      ADD_FAILURE() << "bits " << std::bit_cast<Bits>(value) << ": " << Replacement(value)
                    << " instead of " << expected;
    }
  }
}

TEST(Compat, ShortestTextOfRandomDoublesMatchesTheStandardLibrary) {
  ExpectSameTextForRandomBits<double, std::uint64_t>(1'000'000);
}

TEST(Compat, ShortestTextOfRandomFloatsMatchesTheStandardLibrary) {
  ExpectSameTextForRandomBits<float, std::uint32_t>(1'000'000);
}

// Where the choice between fixed and scientific flips, at powers of two (a lopsided interval),
// at the ends of the range, and the values the game writes most.
TEST(Compat, ShortestTextOfEdgeValuesMatchesTheStandardLibrary) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.1,
                                0.01,
                                1e-5,
                                1e-4,
                                100.0,
                                1e15,
                                1e16,
                                1e21,
                                1e22,
                                1e23,
                                123456.0,
                                1.5e300,
                                5e-324,
                                -2.5,
                                0.3,
                                1.0 / 3,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  // From the smallest subnormal, 2^-1074, to the largest finite power of two, 2^1023.
  for (int power = -1074; power <= 1023; ++power) values.push_back(std::ldexp(1.0, power));
  for (int power = -30; power <= 30; ++power) values.push_back(std::pow(10.0, power));
  for (const double value : values) {
    EXPECT_EQ(Replacement(value), Standard(value)) << value;
    // Shortest text depends on the type, so the float is a case of its own: 0.1f is written 0.1,
    // while the same number as a double needs 0.10000000149011612.
    const float single = static_cast<float>(value);
    EXPECT_EQ(Replacement(single), Standard(single)) << single;
  }
}

TEST(Compat, ShortestTextReportsATooSmallBuffer) {
  char text[4];
  // The text 0.125 takes five characters and the buffer holds four. As with std::to_chars, the
  // returned pointer is then the end of the buffer.
  const auto result = portable::ToChars(text, text + sizeof text, 0.125);
  EXPECT_EQ(result.ec, std::errc::value_too_large);
  EXPECT_EQ(result.ptr, text + sizeof text);
}

// What is read, where reading stops and which error, for the texts options and files give.
TEST(Compat, ReadingNumbersMatchesTheStandardLibrary) {
  // Many of these are read only in part: "1e" stops after the 1, "0x10" reads as 0 and stops at
  // the x, "1.5e+2x" reads as 150. The last one fits a double but is just too large for a float.
  const std::vector<std::string> texts = {
      "0.016", "1",        "-2.5",   "1e3",    "1E-3",     "1e",   "1e+",         "1.5e+2x",
      ".5",    "5.",       ".",      "-",      "+1",       " 1",   "0x10",        "inf",
      "-INF",  "infinity", "infin",  "nan",    "nan(1)",   "nan(", "abc",         "",
      "1e999", "-1e999",   "1e-999", "4e-320", "00012.50", "1..2", "3.4028236e38"};
  for (const std::string& text : texts) {
    const char* first = text.data();
    const char* last = first + text.size();
    // No text here reads as -7, so a parser that reports success without storing a value is
    // caught.
    double expected = -7, actual = -7;
    const auto want = std::from_chars(first, last, expected);
    const auto got = portable::FromChars(first, last, actual);
    EXPECT_EQ(got.ptr - first, want.ptr - first) << "'" << text << "'";
    EXPECT_EQ(got.ec, want.ec) << "'" << text << "'";
    // After an error there is no value to compare, and a NaN is unequal even to itself, so for
    // these the stopping place and the error must do.
    if (want.ec == std::errc{} && !std::isnan(expected)) {
      EXPECT_EQ(actual, expected) << text;
    }
    float expected_single = -7, actual_single = -7;
    const auto want_single = std::from_chars(first, last, expected_single);
    const auto got_single = portable::FromChars(first, last, actual_single);
    EXPECT_EQ(got_single.ec, want_single.ec) << "'" << text << "' as float";
    if (want_single.ec == std::errc{} && !std::isnan(expected_single)) {
      EXPECT_EQ(actual_single, expected_single) << text;
    }
  }
}

}  // namespace
