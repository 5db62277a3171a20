#include "display/wide_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tletrack::display {
namespace {

WideValues Object(const std::string& name, double elevation) {
  WideValues v;
  v.name = name;
  v.status = EvaluationStatus::ok;
  v.elevation = elevation;
  v.up = elevation > 0;
  v.pass_known = true;
  return v;
}

std::vector<std::string> Names(const std::vector<WideValues>& values,
                               const std::vector<int>& order) {
  std::vector<std::string> names;
  for (int i : order) names.push_back(values[static_cast<std::size_t>(i)].name);
  return names;
}

// Five objects: two up, one below with an early rise, one with a late
// rise, one without a rise within the window, and one decayed.
std::vector<WideValues> Fixture() {
  std::vector<WideValues> v = {Object("noaa 19", -10), Object("ISS", 30),    Object("Aqua", -40),
                               Object("GOES 16", 5),   Object("Decayed", 0), Object("hst", -3)};
  v[0].pass_found = true, v[0].aos = 2000;
  v[1].pass_found = true, v[1].los = 1500;
  v[2].pass_found = true, v[2].aos = 1200;
  v[3].pass_found = true;  // up for longer than the window: no set
  v[4].status = EvaluationStatus::decayed;
  v[4].pass_known = false;
  v[5].pass_found = false;
  return v;
}

TEST(WideOrderTest, OrdersByCatalogueElevationNextAosAndName) {
  const std::vector<WideValues> v = Fixture();
  struct Case {
    WideOrder order;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {WideOrder::catalogue, {"noaa 19", "ISS", "Aqua", "GOES 16", "Decayed", "hst"}},
      {WideOrder::elevation, {"ISS", "GOES 16", "hst", "noaa 19", "Aqua", "Decayed"}},
      // Up first by their set (no set last among them), then the soonest rise, then none.
      {WideOrder::next_aos, {"ISS", "GOES 16", "Aqua", "noaa 19", "hst", "Decayed"}},
      {WideOrder::name, {"Aqua", "GOES 16", "hst", "ISS", "noaa 19", "Decayed"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(v, Ordered(v, c.order)), c.names) << OrderName(c.order);
  }
}

TEST(WideOrderTest, TheKeyCyclesThroughEveryOrder) {
  WideOrder order = WideOrder::catalogue;
  const char* seen[] = {"elevation", "next AOS", "name", "catalogue"};
  for (const char* name : seen) {
    order = NextOrder(order);
    EXPECT_STREQ(OrderName(order), name);
  }
}

TEST(WideOrderTest, TypedTextMatchesAnywhereInEitherCaseWithSelectsWildcards) {
  struct Case {
    const char* typed;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"iss", "ISS", true},        {"SS", "ISS", true},
      {"noaa 1", "NOAA 19", true}, {"noaa1", "NOAA 19", false},
      {"n*9", "NOAA 19", true},    {"a?1", "NOAA 19", true},
      {"", "ISS", false},          {"molniya 1-53x", "MOLNIYA 1-53", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameMatches(c.typed, c.name), c.matches) << c.typed << " in " << c.name;
  }
}

TEST(WideOrderTest, FindsTheFirstMatchFromAPlaceAndWrapsRound) {
  const std::vector<WideValues> v = Fixture();
  const std::vector<int> order = Ordered(v, WideOrder::name);  // Aqua GOES hst ISS noaa Decayed
  EXPECT_EQ(FindMatch(v, order, "s", 0), 1);                   // GOES 16
  EXPECT_EQ(FindMatch(v, order, "s", 2), 2);                   // hst
  EXPECT_EQ(FindMatch(v, order, "s", 4), 1);                   // round to GOES 16
  EXPECT_EQ(FindMatch(v, order, "xyz", 0), -1);
  EXPECT_EQ(FindMatch(v, order, "", 0), -1);
}

}  // namespace
}  // namespace tletrack::display
