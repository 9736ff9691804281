#include <gtest/gtest.h>

#include <climits>

#include "core/game/message_log.h"
#include "core/world/records.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

TEST(Statistics, ScoreWrapsAs32BitNumber) {
  // The score is a3 div 10 + 2 a8 + a7 - a5 - a6 - 2 a4 in 32-bit numbers;
  // counters that scripts set to extreme values wrap instead of overflowing.
  struct Case {
    int32_t a3, a4, a5, a6, a7, a8;
    int32_t score;
  };
  const Case cases[] = {
      {25, 0, 1, 0, 2, 0, 3},
      {-25, 1, 0, 1, 0, 1, -3},                 // div truncates toward zero
      {0, 0, 0, 0, 0, INT32_MAX, -2},           // 2 * a8 wraps
      {0, INT32_MIN, 0, 0, 0, 0, 0},            // -2 * a4 wraps to 0
      {0, 0, INT32_MIN, 0, 0, 0, INT32_MIN},    // -a5 wraps to itself
      {0, 0, 0, 1, INT32_MIN, 0, INT32_MAX},    // a7 - a6 wraps round
  };
  for (const Case& c : cases) {
    TPlayer p;
    p.name = "P";
    p.side = 1;
    p.a[3] = c.a3;
    p.a[4] = c.a4;
    p.a[5] = c.a5;
    p.a[6] = c.a6;
    p.a[7] = c.a7;
    p.a[8] = c.a8;
    EXPECT_EQ(Score(p), c.score) << c.a3 << " " << c.a4 << " " << c.a8;
    const std::string line = Utf8FromCp1251(StatisticsLine(p));
    EXPECT_NE(line.find("(" + std::to_string(c.score) + " очков)\r\n"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace quorvex
