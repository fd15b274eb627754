// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/time_text.h"

#include <limits>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Checks two ways of writing seconds as a clock time, and the reading of typed times. The short
// form cuts to tenths while the precise form rounds to milliseconds, so the two can differ near a
// full minute.
TEST(FormatTimeTextTest, TruncatesToTenths) {
  struct Case {
    double seconds;
    const char* expected;
  };
  // Cutting keeps 3599.95 below the hour. The top value is 2147483647 tenths, or 214748364.7 s:
  // 59652 hours, 19 minutes and 24.7 seconds.
  const Case cases[] = {
      {0.0, "00:00:00.0"},
      {0.09, "00:00:00.0"},
      {125.46, "00:02:05.4"},
      {59.99, "00:00:59.9"},
      {3599.95, "00:59:59.9"},
      {3661.5, "01:01:01.5"},
      {36000.0, "10:00:00.0"},
      {360000.0, "100:00:00.0"},
      // Out of range: nothing before zero, and the largest 32-bit count of tenths at the top.
      {-5.0, "00:00:00.0"},
      {std::numeric_limits<double>::quiet_NaN(), "00:00:00.0"},
      {1e300, "59652:19:24.7"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTimeText(c.seconds), c.expected) << c.seconds;
}

TEST(PreciseTime, FormatsMillisecondsAndReadsTypedTimes) {
  struct Format {
    double seconds;
    const char* expected;
  };
  // Rounding must happen before the split into fields: 59.9996 becomes 60000 ms and carries into
  // the minutes.
  const Format formats[] = {
      {0.0, "00:00:00.000"},     {12.34, "00:00:12.340"},  {59.9996, "00:01:00.000"},
      {3723.5, "01:02:03.500"},  {-4.0, "00:00:00.000"},   {360000.0, "100:00:00.000"},
      {0.0004, "00:00:00.000"},  {0.0005, "00:00:00.001"},
  };
  for (const Format& f : formats) EXPECT_EQ(FormatPreciseTime(f.seconds), f.expected) << f.seconds;

  struct Parse {
    const char* text;
    bool ok;
    double seconds;
  };
  // Only the leading field may pass 59, so "70" is valid but "1:60" is not.
  const Parse parses[] = {
      {"00:00:12.340", true, 12.34}, {"1:05.5", true, 65.5},     {"70", true, 70.0},
      {"1:02:03", true, 3723.0},     {" 7.25 ", true, 7.25},     {"100:00:00.000", true, 360000.0},
      {"0.1", true, 0.1},            {"00:75:00", false, 0},     {"1:60", false, 0},
      {"1:2:3:4", false, 0},         {"", false, 0},             {"12.", false, 0},
      {"12.3456", false, 0},         {"-1", false, 0},           {"1e3", false, 0},
      {"1 :02", false, 0},           {":30", false, 0},          {"ab", false, 0},
  };
  for (const Parse& p : parses) {
    // A value no valid text can give, which shows that a refused text leaves the output untouched.
    double seconds = -1.0;
    EXPECT_EQ(ParsePreciseTime(p.text, seconds), p.ok) << p.text;
    if (p.ok) {
      EXPECT_NEAR(seconds, p.seconds, 1e-9) << p.text;
    } else {
      EXPECT_EQ(seconds, -1.0) << p.text;
    }
  }
}

}  // namespace
}  // namespace quillet
