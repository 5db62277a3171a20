#include <gtest/gtest.h>

#include <cstdint>

#include "time/calendar.h"

namespace tletrack::calendar {
namespace {

// Moments around the edges of the calendar: before 1970, leap days, the
// last day of a leap year, a century that is not a leap year, year 1.
struct CivilCase {
  std::int64_t seconds;
  std::int64_t year;
  int month, day, hour, minute, second, weekday, day_of_year;
};

TEST(CalendarTest, GivesTheCivilDateOfAClockTime) {
  const CivilCase cases[] = {
      {1797908400, 2026, 12, 22, 3, 0, 0, 2, 355}, {-1, 1969, 12, 31, 23, 59, 59, 3, 364},
      {951825600, 2000, 2, 29, 12, 0, 0, 2, 59},   {-2203891200, 1900, 3, 1, 0, 0, 0, 4, 59},
      {1735603200, 2024, 12, 31, 0, 0, 0, 2, 365}, {-62135596800, 1, 1, 1, 0, 0, 0, 1, 0},
  };
  for (const CivilCase& c : cases) {
    const Civil civil = CivilOf(c.seconds);
    EXPECT_EQ(civil.year, c.year) << c.seconds;
    EXPECT_EQ(civil.month, c.month) << c.seconds;
    EXPECT_EQ(civil.day, c.day) << c.seconds;
    EXPECT_EQ(civil.hour, c.hour) << c.seconds;
    EXPECT_EQ(civil.minute, c.minute) << c.seconds;
    EXPECT_EQ(civil.second, c.second) << c.seconds;
    EXPECT_EQ(civil.weekday, c.weekday) << c.seconds;
    EXPECT_EQ(civil.day_of_year, c.day_of_year) << c.seconds;
    const std::int64_t days =
        DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
    EXPECT_EQ(days * kSecondsPerDay + (c.hour * 60 + c.minute) * 60 + c.second, c.seconds);
  }
}

TEST(CalendarTest, CountsLeapDaysAsTheGregorianRulesDo) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2026, 2), 28);
  EXPECT_EQ(DaysInMonth(2026, 12), 31);
  EXPECT_EQ(DaysInMonth(2026, 4), 30);
}

}  // namespace
}  // namespace tletrack::calendar
