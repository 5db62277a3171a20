#include <gtest/gtest.h>

#include <vector>

#include "display/tracking_display.h"

namespace tletrack::display {
namespace {

// One row of keys: codes read after rows, the offset they leave.
struct ScrollCase {
  int birds;
  int start;
  std::vector<int> codes;
  int offset;
  bool ends;
};

TEST(ScrollTest, AppliesScrollKeysWithTheClampAndEndsOnAnyOtherKey) {
  const ScrollCase cases[] = {
      {25, 0, {73, 73, 73, 73, 73}, 15, false},  // Page Up five times
      {25, 15, {81}, 5, false},                  // Page Down from there
      {25, 15, {72}, 15, false},                 // Up at the end
      {25, 5, {80, 80}, 3, false},
      {25, 5, {72}, 6, false},
      {25, 3, {81}, 0, false},
      {8, 0, {72}, 0, false},
      {8, 0, {73}, 0, false},
      {8, 0, {80}, 0, false},
      {8, 0, {81}, 0, false},
      {25, 0, {'I', 'I', 'H', 'Q', 'P'}, 4, false},  // H, I, P, Q are the scan codes
      {25, 0, {0, 0, 0}, 0, false},                  // prefixes alone change nothing
      {25, 4, {' '}, 4, true},
      {25, 4, {27}, 4, true},
      {25, 40, {'x'}, 15, true},  // the clamp runs after an ending key too
  };
  for (const ScrollCase& c : cases) {
    int offset = c.start;
    bool ended = false;
    for (const int code : c.codes) ended = ApplyKey(code, c.birds, &offset);
    EXPECT_EQ(offset, c.offset) << c.birds << " records from " << c.start;
    EXPECT_EQ(ended, c.ends) << c.birds << " records from " << c.start;
  }
}

TEST(ScrollTest, ThePrefixAloneDoesNotClamp) {
  int offset = 40;
  EXPECT_FALSE(ApplyKey(0, 25, &offset));
  EXPECT_EQ(offset, 40);
}

}  // namespace
}  // namespace tletrack::display
