#include "display/wide_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tletrack::display {
namespace {

TEST(WideColumnsTest, CountdownsShowHoursOnlyFromAnHourOn) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  for (const Case c : {Case{0, "0:00"}, Case{59, "0:59"}, Case{754, "12:34"}, Case{3599, "59:59"},
                       Case{3600, "1:00:00"}, Case{86399, "23:59:59"}, Case{-5, "0:00"}}) {
    EXPECT_EQ(Countdown(c.seconds), c.text) << c.seconds;
  }
}

TEST(WideColumnsTest, NamesUpToTwentyFourCharactersShowWholeLongerOnesEndInAnEllipsis) {
  EXPECT_EQ(ShownName("ISS"), "ISS");
  EXPECT_EQ(ShownName("ABCDEFGHIJKLMNOPQRSTUVWX"), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(ShownName("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRSTUVW\u2026");
  // Cut between characters, never inside one.
  const std::string greek =
      "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba"
      "\u03bb\u03bc\u03bd\u03be\u03bf\u03c0\u03c1\u03c3\u03c4\u03c5"
      "\u03c6\u03c7\u03c8\u03c9\u03b1";
  EXPECT_EQ(ShownName(greek), greek.substr(0, 23 * 2) + "\u2026");
}

TEST(WideColumnsTest, CellsLineUpUnderTheirLabelsAndAnUnusableObjectSaysWhy) {
  WideValues ok;
  ok.id = 25544;
  ok.name = "ISS";
  ok.status = EvaluationStatus::ok;
  ok.azimuth = 253.05;
  ok.elevation = -0.0004;  // shown without a sign
  ok.range = 2277.55;
  ok.range_rate = -6.9153;
  ok.age_days = 1.26;
  ok.pass_known = true;  // no rise within the window
  const ColumnContext context = ContextFor({"ISS", "GOES 16"}, 437800000.0, false);
  const std::vector<Column> columns = ColumnsThatFit(200, context);
  const std::string labels = LabelLine(columns, context);
  const std::string line = RowLine(columns, context, ok, 1, 0);
  ASSERT_EQ(labels.size(), line.size());
  const auto under = [&](const std::string& label, const std::string& cell) {
    const std::size_t end = labels.find(label) + label.size();
    EXPECT_EQ(line.substr(end - cell.size(), cell.size()), cell) << label;
    EXPECT_EQ(line[end - cell.size() - 1], ' ') << label;
  };
  under("Elev.", "0.00");
  under("Azim.", "253.05");
  under("Rate km/s", "-6.915");
  // f (1 - rate / c) with the rate in km/s.
  under("Downlink Hz", "437810099");
  under("Age d", "1.3");
  WideValues decayed = ok;
  decayed.status = EvaluationStatus::decayed;
  const std::string gone = RowLine(columns, context, decayed, 2, 0);
  EXPECT_NE(gone.find("ISS     decayed"), std::string::npos) << gone;
  EXPECT_EQ(gone.find("253.05"), std::string::npos);
}

}  // namespace
}  // namespace tletrack::display
