#include "core/time_text.h"

#include <limits>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FormatTimeTextTest, TruncatesToTenths) {
  struct Case {
    double seconds;
    const char* expected;
  };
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

}  // namespace
}  // namespace quillet
