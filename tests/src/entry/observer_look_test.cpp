// The public face's orbit, observer and look: element text in, parsed
// orbits out, and one look of a body from an observer at any moment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/independent_look.h"
#include "support/reference_sets.h"
#include "tletrack.h"

namespace tletrack {
namespace {

constexpr double kDegree = testing_support::kDegree;
constexpr double kTwoPi = 6.283185307179586;
const char* const kIss =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   26355.98049212  .00002078  00000-0  38550-4 0  9998\n"
    "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614\n";
constexpr std::int64_t kMoment = 1797908400;  // 2026-12-22T03:00:00Z

TEST(PublicOrbit, ReadsParsedOrbitsOfEveryFamily) {
  ZvSatelliteData record{};
  std::vector<ZvSatelliteData> records;
  std::string reason;
  ASSERT_TRUE(LoadElementFile(TLETRACK_SAMPLE_DATA "/sample.tle", &records, &reason)) << reason;
  std::vector<Orbit> orbits;
  ASSERT_TRUE(LoadOrbits(TLETRACK_SAMPLE_DATA "/sample.tle", Family::best, &orbits, &reason));
  ASSERT_EQ(orbits.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    record = records[i];
    KepParser(&record);
    const Orbit by_hand(record, Family::best);
    EXPECT_EQ(orbits[i].tracker(), by_hand.tracker());
    const State a = orbits[i].At(Time{kMoment, 0.0});
    const State b = by_hand.At(by_hand.MinutesSinceEpoch(kMoment));
    EXPECT_EQ(a.position, b.position) << orbits[i].name();
  }
  const std::optional<Orbit> iss = Orbit::FromText(kIss, Family::better);
  ASSERT_TRUE(iss);
  EXPECT_EQ(iss->id(), 25544);
  EXPECT_EQ(iss->name(), "ISS (ZARYA)");
  EXPECT_STREQ(iss->tracker_name(), "SGP4");
  // Forgetting the parser is no longer possible: the elements are in model units.
  EXPECT_NEAR(iss->record().xincl, 51.6424 * kDegree, 1e-12);
  EXPECT_FALSE(Orbit::FromText("no element set here\n", Family::better));
}

TEST(PublicOrbit, BuildsAnOrbitFromOmmFields) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"OBJECT_NAME", "ISS (ZARYA)"},
      {"NORAD_CAT_ID", "25544"},
      {"EPOCH", "2026-12-21T23:31:54.519168"},
      {"MEAN_MOTION", "15.54190080"},
      {"ECCENTRICITY", "0.0003646"},
      {"INCLINATION", "51.6424"},
      {"RA_OF_ASC_NODE", "32.9776"},
      {"ARG_OF_PERICENTER", "28.7227"},
      {"MEAN_ANOMALY", "39.5332"},
      {"BSTAR", "0.38550e-4"},
      {"MEAN_MOTION_DOT", "0.00002078"},
      {"MEAN_MOTION_DDOT", "0"}};
  std::string why;
  const std::optional<Orbit> omm = Orbit::FromOmm(fields, Family::better, &why);
  ASSERT_TRUE(omm) << why;
  const Orbit text = *Orbit::FromText(kIss, Family::better);
  // The same set in two forms: the same place to well under a metre.
  const State a = omm->At(Time{kMoment, 0.0}), b = text.At(Time{kMoment, 0.0});
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.position[k], b.position[k], 1e-3);
  EXPECT_FALSE(Orbit::FromOmm({{"OBJECT_NAME", "X"}}, Family::better, &why));
  EXPECT_FALSE(why.empty());
}

TEST(PublicOrbit, EvaluatesBetweenSecondsInOneRun) {
  const Orbit iss = *Orbit::FromText(kIss, Family::better);
  const ZvSatelliteData whole = iss.RecordAt(kMoment);
  EXPECT_EQ(iss.RecordAt(Time{kMoment, 0.0}).x, whole.x);
  const ZvSatelliteData next = iss.RecordAt(kMoment + 1);
  const ZvSatelliteData half = iss.RecordAt(Time{kMoment, 0.5});
  // Half a second on: the model at that minute, and the Earth turned on by
  // half a second (3.6e-5 rad), so that the ground point lies between the
  // two seconds'.
  const State at = iss.At(iss.MinutesSinceEpoch(kMoment) + 0.5 / 60.0);
  EXPECT_EQ(half.x, at.position[0]);
  EXPECT_EQ(half.TimeT, kMoment);
  EXPECT_NEAR(half.lon, 0.5 * (whole.lon + next.lon), 1e-6);
  EXPECT_NEAR(half.GeodeticLat, 0.5 * (whole.GeodeticLat + next.GeodeticLat), 1e-6);
  EXPECT_NEAR(half.meridian, 0.5 * (whole.meridian + next.meridian), 1e-10);
}

TEST(PublicLook, LooksAsAnIndependentGeodeticStationDoes) {
  const Orbit iss = *Orbit::FromText(kIss, Family::better);
  const Observer home = Observer::Geodetic(52.2053, 0.1218, 20);
  int up = 0;
  for (std::int64_t t = kMoment; t < kMoment + 86400; t += 61) {
    const Time moment{t, 0.25};
    const Look look = LookAt(iss, home, moment);
    ASSERT_EQ(look.status, EvaluationStatus::ok);
    const testing_support::IndependentLookAngles expected = testing_support::IndependentLook(
        52.2053 * kDegree, 0.1218 * kDegree, 0.020, iss.RecordAt(moment));
    EXPECT_NEAR(look.elevation, expected.elevation, 1e-9);
    EXPECT_NEAR(look.range, expected.range, 1e-6);
    EXPECT_GE(look.azimuth, 0.0);
    EXPECT_LT(look.azimuth, kTwoPi);
    EXPECT_NEAR(std::remainder(look.azimuth - expected.azimuth, kTwoPi), 0.0, 1e-9);
    // The range rate is the range's own change.
    const double later = LookAt(iss, home, moment.Plus(0.01)).range;
    const double earlier = LookAt(iss, home, moment.Plus(-0.01)).range;
    EXPECT_NEAR(look.range_rate, (later - earlier) / 0.02, 2e-4);
    up += look.elevation >= 0;
  }
  EXPECT_GT(up, 0);
}

TEST(PublicLook, SphericalStationAndRefractionAsTheRecordFunctions) {
  const Orbit iss = *Orbit::FromText(kIss, Family::better);
  Observer sphere = Observer::Spherical(52.2053, 0.1218);
  for (std::int64_t t = kMoment; t < kMoment + 20000; t += 97) {
    const ZvSatelliteData evaluated = iss.RecordAt(t);
    double az = 0, el = 0, range = 0;
    SatelliteObservation(evaluated, sphere.station.latitude, sphere.station.longitude, &az, &el,
                         &range);
    sphere.refraction = false;
    const Look plain = LookAt(iss, sphere, Time{t, 0.0});
    EXPECT_EQ(plain.elevation, el);
    EXPECT_EQ(plain.range, range);
    EXPECT_EQ(plain.azimuth, az < 0 ? az + kTwoPi : az);
    sphere.refraction = true;
    EXPECT_EQ(LookAt(iss, sphere, Time{t, 0.0}).elevation, ApparentElevation(el));
  }
}

TEST(PublicLook, TheSunAndTheMoonAreBodies) {
  const Observer home = Observer::Geodetic(52.2053, 0.1218, 20);
  const Time noon = *ParseUtc("2026-06-21T12:00:00Z");
  const Look sun = LookAt(Orbit::Sun(), home, noon);
  ASSERT_EQ(sun.status, EvaluationStatus::ok);
  // Midsummer noon at 52.2 N: 90 - 52.2 + 23.44 degrees, due south.
  EXPECT_NEAR(sun.elevation / kDegree, 61.2, 0.3);
  EXPECT_NEAR(sun.azimuth / kDegree, 180.0, 1.0);
  EXPECT_NEAR(sun.range, 1.5205e8, 0.0005e8);
  EXPECT_TRUE(std::isnan(sun.range_rate));
  EXPECT_EQ(Orbit::Sun().name(), "Sun");
  const Look moon = LookAt(Orbit::Moon(), home, noon);
  ASSERT_EQ(moon.status, EvaluationStatus::ok);
  EXPECT_GT(moon.range, 356000.0);
  EXPECT_LT(moon.range, 407000.0);
  EXPECT_EQ(Orbit::Moon().name(), "Moon");
  // An object the Earth hides from the Sun: the ISS at local midnight over
  // the night side is in shadow, at noon over the day side lit.
  const Orbit iss = *Orbit::FromText(kIss, Family::better);
  int lit = 0, dark = 0;
  for (std::int64_t t = kMoment; t < kMoment + 5580; t += 60) {
    (Sunlit(iss, Time{t, 0.0}) ? lit : dark) += 1;
  }
  EXPECT_GT(lit, 40);
  EXPECT_GT(dark, 20);
}

TEST(PublicLook, NoDirectionIsInvalid) {
  ZvSatelliteData at_station{};
  at_station.sat_id = 1;
  const double nan = std::nan("");
  at_station.x = at_station.y = at_station.z = nan;
  at_station.GeodeticAltitude = nan;
  EXPECT_EQ(LookOf(Observer::Spherical(0, 0), at_station).status, EvaluationStatus::invalid);
}

}  // namespace
}  // namespace tletrack
